/*
 * Counts down over the dimmed stage and ends in either a continue, paid with a credit, or a
 * give-up after GAME OVER. A state change is requested in state_ and taken by Advance at the start
 * of the next update, which then runs UpdateCountdown or UpdateGameOver. Once result_ is set the
 * task stops stepping, and the scene copies the result and pops. The credits and the continue
 * count live in the game context, which is changed in place.
 */
#include "scene/play/continue_scene_task.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "engine/input/input_manager.h"
#include "game/game_context.h"
#include "game/player_context.h"
#include "platform/input/key_codes.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"
#include "scene/screen_input.h"

namespace scene::play {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDim = 0x80000000u;
enum Sound : int { kTickSound = 0, kAcceptSound = 1 };

bool Triggered(int button) {
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && input->IsTriggered(button);
}

void DrawCentred(qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* font, float y, const char* text) {
    // Widens byte by byte, so the text must be plain ASCII.
    const std::u16string wide(text, text + std::char_traits<char>::length(text));
    batch->DrawText({240, y, 0, 0}, font, wide.c_str(), kWhite, qor::graphics::kTextCenter);
}

}  // namespace

ContinueTask::~ContinueTask() = default;

// The full 1200 frames give 10, which the cap shows as 9; 1199 to 1080 give 9 without it, and the
// last 119 frames show 0.
int ContinueTask::GetShownNumber() const { return std::min(countdown_ / kNumberFrames, 9); }

std::string ContinueTask::GetQuestionText() const { return "CONTINUE? " + std::to_string(GetShownNumber()); }

void ContinueTask::Start() {
    RegisterDraw(2);
    AppGame* game = GetAppGame();
    white_ = app::GetTexture(game, "white_texture.png");
    font_ = app::GetSpriteFont(game, "font2p.font");
    // Added before the branch below, since EnterGameOver starts this fade through fade_.
    fade_ = AddChild(new FadeTask(game, 0, FadeTask::kFadeOut, kGameOverFadeFrames, kBlack, false));
    if (!context_ || context_->playKind != game::GameContext::kNormalPlay) {
        EnterGameOver();
        return;
    }
    state_.requested = kCountdown;
    countdown_ = kCountdownFrames;
    hold_ = kGameOverHoldFrames;
}

void ContinueTask::Update(qor::GameTime*) {
    state_.Advance();
    if (result_ != kNone) return;
    if (state_.current == kCountdown)
        UpdateCountdown();
    else if (state_.current == kGameOver)
        UpdateGameOver();
}

void ContinueTask::UpdateCountdown() {
    if (!context_) return;
    // The number before this step, without the cap at 9: 1200 / 120 = 10 against 1199 / 120 = 9
    // makes the first update tick.
    const int shown = countdown_ / kNumberFrames;
    AppGame* game = GetAppGame();
    const int* keys = qor::input::InputManager::GetKeyStates();
    if (game && game->IsDebugMode() && keys && qor::input::IsKeyTriggered(platform::input::key::kInsert, keys)) {
        ++context_->credits;
        PlaySEForTask(kTickSound, this);
    }
    const bool start = Triggered(kStartButton);
    const bool shot = Triggered(kShotButton);
    // Read before the lock is lowered: from 10, the first ten updates refuse START and the
    // eleventh accepts it. A press without a credit is ignored and the countdown runs on.
    const bool can = inputLock_ <= 0 && context_->credits > 0;
    if (inputLock_ > 0) --inputLock_;
    // START comes before the countdown step, so a press on the last frame still continues.
    if (start && can) {
        --context_->credits;
        // A continued game is never saved as a replay.
        if (context_->player) ++context_->player->continueCount;
        result_ = kContinue;
        PlaySEForTask(kAcceptSound, this);
        return;
    }
    if (countdown_ > 0) --countdown_;
    // Shot skips the rest of the shown number: 1150 becomes 1149, then 1149 - 69 = 1080, and the
    // next update shows 8.
    if (shot) countdown_ -= countdown_ % kNumberFrames;
    // Entering game over refills countdown_, so the comparison below sees 10 against the old
    // number and a last tick sounds.
    if (countdown_ <= 0) EnterGameOver();
    if (countdown_ / kNumberFrames != shown) PlaySEForTask(kTickSound, this);
}

void ContinueTask::EnterGameOver() {
    state_.requested = kGameOver;
    countdown_ = kCountdownFrames;
    hold_ = kGameOverHoldFrames;
    if (auto fade = fade_.lock()) fade->SetRunning(true);
}

void ContinueTask::UpdateGameOver() {
    auto fade = fade_.lock();
    if (fade && !fade->IsFinished()) return;
    // The hold starts once the fade is over, or at once if the fade is gone: it gives up on the
    // 120th such update.
    if (--hold_ <= 0) result_ = kGiveUp;
}

void ContinueTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    batch->Begin();
    if (white_) batch->DrawRect(white_.get(), {0, 0, 480, 640}, kDim);
    if (font_) {
        // The state the next update takes: the frame that enters GAME OVER,
        // with its countdown full again, shows GAME OVER and not a 9.
        if (state_.requested == kCountdown)
            DrawCountdown(batch);
        else if (state_.requested == kGameOver)
            DrawGameOver(batch);
    }
    batch->End();
}

void ContinueTask::DrawCountdown(qor::graphics::SpriteBatch* batch) {
    DrawCentred(batch, font_.get(), 296, GetQuestionText().c_str());
    char text[48];
    std::snprintf(text, sizeof text, "CREDITS: %d", context_ ? context_->credits : 0);
    DrawCentred(batch, font_.get(), 560, text);
}

void ContinueTask::DrawGameOver(qor::graphics::SpriteBatch* batch) {
    DrawCentred(batch, font_.get(), 296, "GAME OVER");
}

ContinueTask* ContinueSceneTask::CreateTask() {
    // Clears the result of an earlier visit, which could otherwise be read as this one's.
    result_ = 0;
    auto manager = GetSceneManager(GetAppGame());
    GameSceneTask* game = manager ? manager->GetGameScene() : nullptr;
    return new ContinueTask(GetAppGame(), game ? game->GetGameContext() : nullptr);
}

void ContinueSceneTask::OnTaskDone(SceneStack* stack, ContinueTask& task) {
    result_ = task.GetResult();
    stack->Pop();
}

}  // namespace scene::play
