/*
 * Asks the questions before a game, plays the matching model motions, and starts the game from the
 * answers. While the screen is shown, UpdateShowing passes the current question's cursor to Ask,
 * which reads the buttons and picks a motion; Animate then advances the model. The cursors carry
 * the answers: they start at -1, and a question that was never asked leaves its cursor there. When
 * the task is done, the scene reads them, starts the game and pops itself.
 */
#include "scene/mode_select/mode_select_scene_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/input/input_manager.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "game/game_context.h"
#include "scene/play/game_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::mode_select {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
// Player 0's buttons; named apart from the task's states.
constexpr int kUpBit = 0, kDownBit = 1, kShotBit = 12, kStartBit = 18;
constexpr int kAnswers = 2;

bool Triggered(int bit) {
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && input->IsTriggered(bit);
}

// Shows or hides the bomb question's node while the model is evaluated,
// so everything under it follows.
class ShowNode : public libsa::Callback {
public:
    ShowNode(int node, bool show) : node_(node), show_(show) {}
    void OnNode(qor::sa::SAModelInstance*, int32_t index, qor::sa::SANodeState* state) override {
        if (index == node_) state->visible = show_;
    }

private:
    int node_;
    bool show_;
};

}  // namespace

// Where the mode has no bomb question the cursor is still -1, so the fixed 1 stands in for it and
// automatic bombing stays off.
int GetBombChoice(const ModeSelectTask& task) {
    return task.IsAutoBombSelectable(task.GetModeCursor()) ? task.GetBombCursor() : 1;
}

bool IsAutoBombChosen(const ModeSelectTask& task) { return GetBombChoice(task) == 0; }

// ---------------------------------------------------------------- screen task

ModeSelectTask::ModeSelectTask(AppGame* game, int startStage)
    : ScreenTask("ModeSelectTask", game), startStage_(startStage) {}

ModeSelectTask::~ModeSelectTask() = default;

void ModeSelectTask::Start() {
    RegisterDraw(0);
    AppGame* game = GetAppGame();
    qor::content::ContentManager* content = app::GetContentManager(game);
    qor::sa::SATexAccessor* textures = game ? game->GetTexAccessor() : nullptr;
    // Without the application's services the screen stays empty for good.
    if (!content || !textures || !app::GetSoundManager(game)) return;
    // Set before the model is loaded, because the questions and fades need only the services
    // checked above.
    ready_ = true;
    // A missing or short model still asks the questions; it shows what it has.
    auto data = content->Get<qor::sa::SAModelData>("mode_select2.sab");
    model_ = std::make_unique<qor::sa::SAModel>();
    if (model_->SetData(textures, data)) {
        autoParent_ = data->FindNode("auto_parent");
        ResetMotions(0, static_cast<int>(data->GetImage()->GetMotionCount()));
    }
    AddFades(1, kFadeFrames, kBlack, true);
}

void ModeSelectTask::ResetMotions(int first, int count) {
    for (int i = first; i < first + count; ++i) {
        if (qor::sa::SAMotionHandle* motion = model_ ? model_->GetMotion(i) : nullptr) {
            // Rewound as well as stopped, so that a motion activated again plays from its
            // beginning and not from where it was left.
            motion->SetFrame(-1.0f);
            motion->SetActive(false);
        }
    }
}

void ModeSelectTask::ActivateMotion(int index) {
    if (qor::sa::SAMotionHandle* motion = model_ ? model_->GetMotion(index) : nullptr) motion->SetActive(true);
}

bool ModeSelectTask::Ask(int* cursor, int firstMotion) {
    bool changed = false;
    // The first call for a question moves the cursor from -1 to 0 and counts as a change, which
    // starts the highlight of answer 0 without a button press.
    if (*cursor < 0) {
        *cursor = 0;
        changed = true;
    }
    // Deciding wins over up and down in the same update, so the answer confirmed is the one
    // already highlighted.
    const bool decided = Triggered(kShotBit) || Triggered(kStartBit);
    if (decided) {
        PlaySEForTask(1, this);
    } else if (Triggered(kUpBit)) {
        *cursor = (*cursor + kAnswers - 1) % kAnswers;
        PlaySEForTask(0, this);
        changed = true;
    } else if (Triggered(kDownBit)) {
        *cursor = (*cursor + 1) % kAnswers;
        PlaySEForTask(0, this);
        changed = true;
    }
    if (changed || decided) {
        // Clears all eight motions of the question, loops included, so that only one answer's
        // motion runs. For the shot question, which starts at 9, answer 1 then gets 9 + 4 = 13 as
        // highlight or 9 + 2 + 4 = 15 as confirmation.
        ResetMotions(firstMotion, 4 * kAnswers);
        ActivateMotion(firstMotion + (decided ? 2 : 0) + 4 * *cursor);
    }
    return decided;
}

void ModeSelectTask::Update(qor::GameTime* time) {
    if (!ready_) return;
    ScreenTask::Update(time);
    // Runs after the questions, so a motion chosen in this update is already advanced in it.
    Animate();
}

ScreenTask::Next ModeSelectTask::UpdateShowing() {
    // next_ takes effect one update later, so a single press can't answer two questions, and
    // GetQuestion still reports the question just decided.
    question_ = next_;
    switch (question_) {
        case kMode:
            if (Ask(&modeCursor_, kModeMotions)) next_ = kShot;
            break;
        case kShot:
            if (!Ask(&shotCursor_, kShotMotions)) break;
            // Without automatic bombing in the chosen mode, the shot type is the last question.
            if (!IsAutoBombSelectable(modeCursor_)) return Next::kFadeOut;
            next_ = kBomb;
            break;
        default:
            if (Ask(&bombCursor_, kBombMotions)) return Next::kFadeOut;
            break;
    }
    return Next::kStay;
}

void ModeSelectTask::Animate() {
    if (!model_) return;
    // Start leaves the motions inactive, so the background is switched on here. Ask resets from
    // motion 1 upwards and never stops it.
    ActivateMotion(kBackgroundMotion);
    for (int first = kModeMotions; first <= kLastHandOver; first += 2) {
        if (!qor::sa::IsMotionFinished(model_->GetMotion(first))) continue;
        // Resetting the finished motion leaves just its loop playing: 15 hands over to 16, for
        // example. The bomb motions from 17 on have no loop and stay out of this.
        ResetMotions(first, 1);
        ActivateMotion(first + 1);
    }
    const qor::sa::SATransform placement{240.0f, -320.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu};
    // Follows the mode cursor as it moves, so the bomb question appears or vanishes with the
    // highlighted mode. Before the first answer is highlighted, -1 counts as mode 0.
    ShowNode show(autoParent_, IsAutoBombSelectable(modeCursor_ < 0 ? 0 : modeCursor_));
    model_->UpdateAnimation(1.0f, &placement, autoParent_ >= 0 ? &show : nullptr);
}

void ModeSelectTask::Draw(qor::GameTime*, int) {
    AppGame* game = GetAppGame();
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(game);
    // The model is only made when Start found a game, so the test of model_ has to come before
    // game is used.
    if (!batch || !model_ || !model_->IsVisible() || !game->GetModelSink()) return;
    batch->Begin();
    model_->Draw(game->GetModelSink(), nullptr);
    batch->End();
}

// ---------------------------------------------------------------- scene

void ModeSelectSceneTask::OnTaskDone(SceneStack* stack, ModeSelectTask& task) {
    auto manager = GetSceneManager(GetAppGame());
    // A start stage of 0 means none was set, and the game begins at stage 1; a debug stage of 4
    // begins at 4.
    if (play::GameSceneTask* scene = manager ? manager->GetGameScene() : nullptr)
        play::StartNewGame(scene->GetGameContext(), game::GameContext::kNormalPlay, task.GetModeCursor(),
                           task.GetShotCursor(), IsAutoBombChosen(task), startStage_ > 0 ? startStage_ : 1);
    // The pop comes after the start stage has been used, since OnPopping sets it back to 0. It
    // also happens when there is no game scene, so this screen is left either way.
    stack->Pop();
}

}  // namespace scene::mode_select
