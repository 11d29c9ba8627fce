/*
 * Runs one attempt at a stage, from opening its record in the game context to closing it. Start
 * finds the stage file and adds the gameplay tasks as children. Each Update then counts the frame,
 * takes one input byte from the replay or the live device, records it in normal play and hands the
 * decoded input to the player. StageContext carries the frame counter, the stage state and the end
 * flag that the steps share. The other methods let the child tasks reach each other, the music and
 * the player.
 */
#include "game/stage_task.h"

#include <cstdio>
#include <locale>
#include <sstream>
#include <string>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/sound_manager.h"
#include "debug/hit_shape_overlay.h"
#include "engine/content/content_manager.h"
#include "engine/input/input_manager.h"
#include "game/background/bg_task.h"
#include "game/bullet/bullet_manager_task.h"
#include "game/collision/collision_manager_task.h"
#include "game/console/console_task.h"
#include "game/demo_title_task.h"
#include "game/effect/effect_manager_task.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/game_base_task.h"
#include "game/game_context.h"
#include "game/gem/gem_manager_task.h"
#include "game/item/item_task.h"
#include "game/player/player_task.h"
#include "game/replay_input.h"
#include "game/stage_context.h"
#include "game/stage_data.h"
#include "game/state_hash.h"
#include "game/timeline/enemy_group_task.h"
#include "game/timeline/enemy_set_task.h"
#include "game/timeline/stage_player_task.h"
#include "replay/replay_data.h"
#include "replay/replay_recorder.h"

namespace game {

// Takes over `next` even when it is empty, so the caller then holds no music. The old cue is
// stopped first, because once the handle is overwritten nothing here could stop it.
void ReplaceMusic(qor::audio::CueHandle* held, qor::audio::CueHandle next) {
    if (*held) {
        (*held)->Stop(0);
        held->Release();
    }
    *held = std::move(next);
}

// The fade length is in ticks, four seconds' worth. The handle is let go at once, so a later
// ReplaceMusic has no old cue to stop and does not cut the fade short. An empty handle is left
// alone.
void FadeOutMusic(qor::audio::CueHandle* held) {
    if (!*held) return;
    (*held)->Stop(static_cast<uint64_t>(4 * qor::TimeSpan::kTicksPerSecond));
    held->Release();
}

std::string StageFileName(int32_t stage, int32_t mode) {
    char name[32];
    // Stage 3 gives "stage03a.bstg" in mode 0 and "stage03b.bstg" in every other mode.
    std::snprintf(name, sizeof name, "stage%02d%c.bstg", stage, mode == 0 ? 'a' : 'b');
    return name;
}

StageTask::StageTask(AppGame* game, GameContext* context) : AppGameTask("StageTask", game), context_(context) {
    if (context_) {
        // Parsed before the stage begins, so the player's recorded state is
        // found and restored.
        if (context_->replayData && !context_->replayData->HasStages()) context_->replayData->LoadStages();
        // Paired with EndStage in the destructor. It comes before the Reset below, which therefore
        // sees the game context as BeginStage left it.
        context_->BeginStage();
    }
    stageContext_ = std::make_shared<StageContext>(context_ ? context_->app : nullptr);
    if (context_) stageContext_->Reset(*context_);
    input_ = std::make_unique<StageInput>();
    if (game && game->GetGraphicsDevice())
        hitShapes_ = std::make_unique<debug::HitShapeOverlay>(game->GetGraphicsDevice());
}

StageTask::~StageTask() {
    // Every attempt at a stage closes its record, however it was left.
    if (context_) context_->EndStage(slowFrames_);
    // Music still held here is cut off without a fade. A cue already given to FadeOutBgm is no
    // longer held and is not touched.
    if (music_) {
        music_->Stop(0);
        music_.Release();
    }
    bg_.reset();
    stagePlayer_.reset();
    setManager_.reset();
    groupManager_.reset();
    enemyManager_.reset();
    bulletManager_.reset();
    gemManager_.reset();
    itemManager_.reset();
    player_.reset();
    collision_.reset();
    effectManager_.reset();
    forceDrop_.reset();
    stageData_.reset();
    input_.reset();
    stageContext_.reset();
}

void StageTask::Start() {
    AppGame* app = GetAppGame();
    if (auto* content = app::GetContentManager(app)) {
        std::string name = StageFileName(context_ ? context_->currentStage : 1, context_ ? context_->mode : 0);
        // The cast checks nothing at run time. It relies on the content type: what is filed under
        // kStageData has to be a StageData.
        stageData_ = std::static_pointer_cast<StageData>(content->Find(qor::content::ContentType::kStageData, name));
        // A rejected file is filed as an empty object: the same as missing.
        if (!stageData_ || !stageData_->IsLoaded()) {
            stageData_.reset();
            stageFileMissing_ = true;
        }
    }
    const int32_t maxEnemies = app ? app->GetParam(PARAM_MAX_ENEMY_COUNT) : 0;
    const int32_t maxBullets = app ? app->GetParam(PARAM_MAX_BULLET_COUNT) : 0;
    const int32_t maxGems = app ? app->GetParam(PARAM_MAX_GEM_COUNT) : 0;

    // Without a usable stage file no child is added. The task still reaches kStarted and updates,
    // so code that uses the child references has to cope with empty ones.
    if (!stageFileMissing_) {
        // The stage's tasks in update order. Each gameplay task joins here
        // in its place as it is built; those not built yet are named where
        // they go.
        bg_ = AddChild(new BGTask(app, this));
        stagePlayer_ = AddChild(new StagePlayerTask(app, this));
        setManager_ = AddChild(new EnemySetManagerTask(app, this));
        groupManager_ = AddChild(new EnemyGroupManagerTask(app, this));
        enemyManager_ = AddChild(new EnemyManagerTask(app, this, maxEnemies));
        auto bullets = AddChild(new BulletManagerTask(app, this, maxBullets));
        bulletManager_ = bullets;
        // The same task is also the source GetActiveBulletAndGemCount asks for its bullet count.
        SetBulletCountSource(bullets);
        auto gems = AddChild(new GemManagerTask(app, this, maxGems));
        gemManager_ = gems;
        SetGemCountSource(gems);
        itemManager_ = AddChild(new ItemManagerTask(app, this));
        player_ = AddChild(new PlayerTask(app, this));
        collision_ = AddChild(new CollisionManagerTask(app, this));
        effectManager_ = AddChild(new EffectManagerTask(app, this));
        forceDrop_ = AddChild(new ForceDropManagerTask(app, this));
        AddChild(new ConsoleTask(app, this));
        // The caption of a demonstration, last.
        if (context_ && context_->playKind == GameContext::kDemonstration) AddChild(new DemoTitleTask(app, this));
    }
    state_ = kStarted;
}

// The order matters. The frame is counted before the input is read, because the replay byte is
// looked up by that count, and the player gets its input after the byte has been decoded and
// recorded.
void StageTask::Update(qor::GameTime* time) {
    stageContext_->running = true;
    ++stageContext_->frameCounter;
    if (time && time->isRunningSlowly) ++slowFrames_;
    ReadInput();
    if (context_ && context_->playKind == GameContext::kNormalPlay) RecordFrame(static_cast<uint8_t>(input_->rawByte));
    std::shared_ptr<PlayerTask> player = player_.lock();
    if (player) player->SetInput(*input_);
    // A continue takes the whole step: the check for a player who is out waits until the next
    // frame, after Continue has run. Otherwise kPlayerOut is entered from kPlaying alone and stays
    // until a continue is requested.
    if (continueRequested_) {
        continueRequested_ = false;
        stageContext_->stageState = StageContext::kPlaying;
        if (player) player->Continue();
    } else if (stageContext_->stageState == StageContext::kPlaying) {
        if (player && player->IsOut()) stageContext_->stageState = StageContext::kPlayerOut;
    }
    HandleDebugKeys();
}

// False means there is no replay, and `byte` is then left as it was.
bool StageTask::ReadReplayByte(uint8_t* byte) const {
    if (!context_ || !context_->replayData) return false;
    *byte = ReplayByteAt(*context_->replayData, stageContext_->stage, stageContext_->frameCounter);
    return true;
}

bool StageTask::IsReplayInputSpent() const {
    if (!context_ || !context_->replayData) return false;
    // Asks about the coming frame, since Update raises the counter before it reads. With the
    // counter at 100, the next byte needed is that of frame 101.
    return !ReplayHoldsFrame(*context_->replayData, stageContext_->stage, stageContext_->frameCounter + 1);
}

void StageTask::RecordFrame(uint8_t byte) {
    if (context_) context_->GetRecorder()->RecordFrame(byte);
}

// Sums up what decides how the stage goes on, so that two runs can be compared frame by frame. A
// field added here changes the hash of every frame, so hashes made before and after such a change
// do not match.
void StageTask::HashState(StateHasher& hasher) const {
    const StageContext& sc = *stageContext_;
    // Not the play kind, the slow frames, nor the stage state, which the
    // game scene moves on differently in play (the continue screen) and in
    // playback.
    hasher.Add(sc.stage);
    hasher.Add(sc.frameCounter);
    hasher.Add(input_->rawByte);
    hasher.Add(input_->direction);
    hasher.Add(input_->actionBits);
    hasher.Add(sc.stageEnd);
    // The generator's whole state, in the standard's textual form (the
    // same words in every library).
    std::ostringstream words;
    // A stream starts with the global locale, which may group digits: 1234 could come out as
    // "1,234" and change the hash.
    words.imbue(std::locale::classic());
    words << sc.random;
    const std::string text = words.str();
    hasher.AddBytes(text.data(), text.size());
    if (const PlayerContext* p = context_ ? context_->GetPlayerContext() : nullptr) {
        hasher.Add(p->playerType);
        hasher.Add(p->mode);
        hasher.Add(p->autoBomb);
        hasher.Add(p->scoreDoubling);
        hasher.Add(static_cast<uint64_t>(p->score));
        hasher.Add(static_cast<uint64_t>(p->highScore));
        hasher.Add(p->continueCount);
        hasher.Add(p->lives);
        hasher.Add(p->bombs);
        hasher.Add(p->gemCounter);
        hasher.Add(p->peakGemCounter);
        hasher.Add(p->spareCounter);
    }
    // Children are visited in the order GetChildren gives. Those that are not a GameBaseTask add
    // nothing.
    for (const auto& child : GetChildren())
        if (const auto* task = dynamic_cast<const GameBaseTask*>(child.get())) task->HashState(hasher);
}

// A replay takes precedence over the device, and with neither the byte is 0, meaning nothing held.
// The decoder must run once per frame even then: it finds "pressed" by comparing with the previous
// byte, so a second run on the same byte would lose the presses.
void StageTask::ReadInput() {
    uint8_t byte = 0;
    if (!ReadReplayByte(&byte)) {
        qor::input::PlayerInput* player = qor::input::GetPlayerInput();
        byte = player ? StageInput::FromInputWord(player->CurrentWord()) : 0;
    }
    input_->Update(byte);
}

// Runs at the end of Update, so a state set by a key here is first acted on in the next frame.
// Outside debug mode no key is looked at.
void StageTask::HandleDebugKeys() {
    AppGame* app = GetAppGame();
    if (!app || !app->IsDebugMode()) return;
    const int* keys = qor::input::InputManager::GetKeyStates();
    if (!keys) return;
    using qor::input::IsKeyTriggered;
    if (IsKeyTriggered(kKeyA, keys)) stageContext_->stageState = StageContext::kPlayerOut;
    if (IsKeyTriggered(kKeyS, keys)) BeginStageEnd();
    if (IsKeyTriggered(kKeyD, keys)) hitShapeDisplay_ = !hitShapeDisplay_;
    if (IsKeyTriggered(kKeyI, keys)) app->SetDebugInvincibility(!app->IsParamSet(PARAM_DEBUG_INVINCIBILITY));
    if (IsKeyTriggered(kKeyW, keys)) stageContext_->halfSpeed = !stageContext_->halfSpeed;
    if (IsKeyTriggered(kKeyOpenBracket, keys)) {
        int n = app->GetParam(PARAM_DEBUG_LOG_ENEMY_DATA_NO);
        // The number goes no lower than -2: from -1 it steps to -2 and then stays. The other
        // bracket key has no upper limit here.
        if (n > -2) app->SetDebugLogEnemyDataNo(n - 1);
    }
    if (IsKeyTriggered(kKeyCloseBracket, keys))
        app->SetDebugLogEnemyDataNo(app->GetParam(PARAM_DEBUG_LOG_ENEMY_DATA_NO) + 1);
}

void StageTask::PlayBgm(const char* name) {
    SoundManager* sound = app::GetSoundManager(GetAppGame());
    if (!sound) return;
    // PlayBGM is called while the old cue is still held, as arguments are evaluated before
    // ReplaceMusic runs.
    ReplaceMusic(&music_, sound->PlayBGM(name, 0));
}

void StageTask::FadeOutBgm() { FadeOutMusic(&music_); }

// Calling it again does no harm: the flag stays set and the music handle is already empty.
void StageTask::BeginStageEnd() {
    stageContext_->stageEnd = true;
    FadeOutBgm();
}

EnemyManagerTask* StageTask::GetEnemyManagerTask() const { return enemyManager_.get(); }
BulletManagerTask* StageTask::GetBulletManager() const { return bulletManager_.get(); }
GemManagerTask* StageTask::GetGemManager() const { return gemManager_.get(); }
EffectManagerTask* StageTask::GetEffectManager() const { return effectManager_.get(); }
ItemManagerTask* StageTask::GetItemManager() const { return itemManager_.get(); }
PlayerTask* StageTask::GetPlayerTask() const { return player_.get(); }
// The getters that return a shared_ptr keep the task alive for as long as the caller holds the
// result. The raw pointers above do not.
std::shared_ptr<BGTask> StageTask::GetBGTask() const { return bg_.lock(); }
std::shared_ptr<StagePlayerTask> StageTask::GetStagePlayerTask() const { return stagePlayer_.lock(); }
std::shared_ptr<EnemySetManagerTask> StageTask::GetEnemySetManager() const { return setManager_.lock(); }
std::shared_ptr<EnemyGroupManagerTask> StageTask::GetEnemyGroupManager() const { return groupManager_.lock(); }

// Without a player task, callers get a fixed position here, "alive" from IsPlayerAlive, and their
// score is dropped by AddPlayerScore, so they need no check of their own.
Vector2 StageTask::GetPlayerPosition() const {
    const PlayerTask* player = GetPlayerTask();
    return player ? player->GetPosition() : kNoPlayerPosition;
}

bool StageTask::IsPlayerAlive() const {
    const PlayerTask* player = GetPlayerTask();
    return player ? player->IsAlive() : true;
}

void StageTask::AddPlayerScore(int64_t amount) {
    if (PlayerTask* player = GetPlayerTask()) player->AddScore(amount);
}

// Each call empties the overlay, so shapes added after an earlier call are gone. Null means draw
// no shapes: the display is off or there was no graphics device.
debug::HitShapeOverlay* StageTask::BeginHitShapes() {
    if (!hitShapeDisplay_ || !hitShapes_) return nullptr;
    hitShapes_->Clear();
    return hitShapes_.get();
}

// A source that is gone or was never set counts as 0: 120 bullets with no gem task gives 120.
int32_t StageTask::GetActiveBulletAndGemCount() const {
    int32_t total = 0;
    if (auto bullets = bulletCount_.lock()) total += bullets->GetActiveCount();
    if (auto gems = gemCount_.lock()) total += gems->GetActiveCount();
    return total;
}

}  // namespace game
