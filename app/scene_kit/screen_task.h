#pragma once
#include <cstdint>
#include <memory>

#include "app/app_game_task.h"
#include "app/scene_kit/task_state.h"

class FadeTask;

namespace scene {

// A front-end screen: it fades in, shows itself until it says it is done,
// fades out and is done. A phase asked for becomes current at the next
// update, so every change takes effect one update later. The screen draws
// what it shows, answers each shown update with what comes next, and may
// act as the phases change; a fade that is missing (a run without the
// application's services) counts as finished.
class ScreenTask : public AppGameTask {
public:
    enum Phase : int { kFadingIn = 0, kShowing = 1, kFadingOut = 2, kDone = 3 };
    // What a shown update leads to: more of the same, the fade-out, or the
    // end at once (no fade-out).
    enum class Next { kStay, kFadeOut, kDone };
    // How the screen opens: with its fade-in, or shown from its first update.
    enum class Opening { kFadeIn, kShown };

    ~ScreenTask() override;

    void Update(qor::GameTime* time) override;

    const TaskState& GetTaskState() const { return state_; }
    bool IsDone() const { return state_.current == kDone; }
    // The fade-out, or the end, is current or asked for.
    bool IsLeaving() const { return state_.current >= kFadingOut || state_.requested >= kFadingOut; }
    std::shared_ptr<FadeTask> GetFadeIn() const { return fadeIn_.lock(); }
    std::shared_ptr<FadeTask> GetFadeOut() const { return fadeOut_.lock(); }

protected:
    ScreenTask(const char* name, AppGame* game, Opening opening = Opening::kFadeIn);

    // Whether the application has the content and sound services a screen
    // shows itself with; a run without them (a bare test) shows nothing.
    bool HasServices() const;
    // The usual pair, made in Start: a fade-in from `colour` (counting from
    // now when `fadeInRunning`, else from the first update) and a fade-out
    // to it, both of `frames` frames at `drawKey`.
    void AddFades(int drawKey, int frames, uint32_t colour, bool fadeInRunning);
    // A screen that opens shown has only its fade-out.
    void AddFadeOut(int drawKey, int frames, uint32_t colour);
    // From outside the shown update (a screen that has run out): the
    // fade-out begins at the next update.
    void RequestFadeOut() { state_.requested = kFadingOut; }
    // The screen starts over: the next update is its fade-in's first, with
    // both fades back at their start and OnShowAgain run before it.
    void ShowAgain() {
        state_.requested = kFadingIn;
        again_ = true;
    }

    // Each update of the shown phase.
    virtual Next UpdateShowing() = 0;
    // The update in which the fade-in ended; the next one is shown.
    virtual void OnShown() {}
    // The fade-out's first update, before its fade starts.
    virtual void OnFadeOut() {}
    // The update in which the fade-out ended; the next one is done.
    virtual void OnFadedOut() {}
    // At the start of the update that shows the screen again, its fades
    // already back at their start.
    virtual void OnShowAgain() {}

private:
    void UpdateFadingIn();
    void UpdateFadingOut();

    TaskState state_;
    bool again_ = false;
    std::weak_ptr<FadeTask> fadeIn_;
    std::weak_ptr<FadeTask> fadeOut_;
};

// A screen task that is done; also true for a task that is gone.
template <class T>
bool IsTaskFinished(const std::shared_ptr<T>& task) {
    return !task || task->IsDone();
}

}  // namespace scene
