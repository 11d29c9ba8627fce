#pragma once
#include <memory>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"

namespace qor::sa {
class SAModel;
}

namespace scene::mode_select {

// The questions before a game: mode, shot type and, where the mode allows
// it, automatic bombing, each answered with up, down and a decide button
// (no repeat, no way back). The whole screen is the model
// "mode_select2.sab", whose motions show the highlighted and the confirmed
// answers. The questions are asked while it is shown, one after another:
// a decided answer brings the next question at the next update.
class ModeSelectTask : public ScreenTask {
public:
    enum Question : int { kNoQuestion = 0, kMode = 1, kShot = 2, kBomb = 3 };
    // Motions of the model: 0 the background loop; per question, for
    // answer k, the highlight and the confirmation (first + 4k and
    // first + 2 + 4k), each followed by its loop in the first two questions.
    static constexpr int kBackgroundMotion = 0;
    static constexpr int kModeMotions = 1, kShotMotions = 9, kBombMotions = 17;
    static constexpr int kMotionCount = 25;
    // Pairs (1, 2) .. (15, 16): the first plays once, then the second loops.
    static constexpr int kLastHandOver = 15;
    static constexpr int kFadeFrames = 60;

    ModeSelectTask(AppGame* game, int startStage);
    ~ModeSelectTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    // The question of this update; none while fading.
    Question GetQuestion() const { return GetTaskState().current == kShowing ? question_ : kNoQuestion; }
    int GetStartStage() const { return startStage_; }
    int GetModeCursor() const { return modeCursor_; }
    int GetShotCursor() const { return shotCursor_; }
    int GetBombCursor() const { return bombCursor_; }
    qor::sa::SAModel* GetModel() const { return model_.get(); }
    // The node over the bomb question (-1 when the model has none).
    int GetAutoParentNode() const { return autoParent_; }
    bool IsReady() const { return ready_; }

private:
    Next UpdateShowing() override;
    // One question's cursor over answers 0 and 1; true when decided.
    bool Ask(int* cursor, int firstMotion);
    void ResetMotions(int first, int count);
    void ActivateMotion(int index);
    void Animate();

    Question question_ = kMode;
    Question next_ = kMode;
    int startStage_;
    int modeCursor_ = -1, shotCursor_ = -1, bombCursor_ = -1;
    std::unique_ptr<qor::sa::SAModel> model_;
    int autoParent_ = -1;
    bool ready_ = false;
};

// The bomb answer: the bomb cursor where the chosen mode offers automatic
// bombing, else 1 (off). Answer 0 turns automatic bombing on.
int GetBombChoice(const ModeSelectTask& task);
bool IsAutoBombChosen(const ModeSelectTask& task);

// Scene 8: pushed by the flow after GAME (or a debug stage) with its start
// stage; once the questions are answered it starts a new recorded game in
// the game scene's context and pops, and the flow pushes the game.
class ModeSelectSceneTask : public TaskScene<ModeSelectTask> {
public:
    explicit ModeSelectSceneTask(AppGame* game) : TaskScene("ModeSelectSceneTask", game) {}

    // Set by the flow before the push: the debug stage, else 0 (stage 1).
    void SetStartStage(int stage) { startStage_ = stage; }
    int GetStartStage() const { return startStage_; }

private:
    ModeSelectTask* CreateTask() override { return new ModeSelectTask(GetAppGame(), startStage_); }
    void OnTaskDone(SceneStack* stack, ModeSelectTask& task) override;
    void OnPopping(ModeSelectTask*) override { startStage_ = 0; }

    int startStage_ = 0;
};

}  // namespace scene::mode_select
