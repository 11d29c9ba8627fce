/*
 * Runs a screen through its phases: Update advances the state, then lets the current phase ask for
 * the next one. The fades are child tasks held by weak pointers, and their counters decide when
 * the fading phases end. Derived screens take part through UpdateShowing and the hooks.
 */
#include "app/scene_kit/screen_task.h"

#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"

namespace scene {

ScreenTask::ScreenTask(const char* name, AppGame* game, Opening opening) : AppGameTask(name, game) {
    // Current and requested must match, or the first Advance would leave the shown phase; the -1
    // makes that update frame 0.
    if (opening == Opening::kShown) state_ = {kShowing, kShowing, -1};
}

ScreenTask::~ScreenTask() = default;

bool ScreenTask::HasServices() const {
    return app::GetContentManager(GetAppGame()) && app::GetSoundManager(GetAppGame());
}

void ScreenTask::AddFades(int drawKey, int frames, uint32_t colour, bool fadeInRunning) {
    fadeIn_ = AddChild(new FadeTask(GetAppGame(), drawKey, FadeTask::kFadeIn, frames, colour, fadeInRunning));
    AddFadeOut(drawKey, frames, colour);
}

void ScreenTask::AddFadeOut(int drawKey, int frames, uint32_t colour) {
    fadeOut_ = AddChild(new FadeTask(GetAppGame(), drawKey, FadeTask::kFadeOut, frames, colour, false));
}

void ScreenTask::Update(qor::GameTime*) {
    state_.Advance();
    // The flag waits until the requested phase is current. Restart(true) starts the fade itself,
    // because a screen already fading in keeps its frame count and gets no new first frame.
    if (again_ && state_.current == kFadingIn) {
        again_ = false;
        if (auto fade = fadeIn_.lock()) fade->Restart(true);
        if (auto fade = fadeOut_.lock()) fade->Restart(false);
        OnShowAgain();
    }
    switch (state_.current) {
        case kFadingIn: UpdateFadingIn(); break;
        case kShowing:
            switch (UpdateShowing()) {
                // The request is left alone, so a RequestFadeOut made during the shown phase still
                // takes effect.
                case Next::kStay: break;
                case Next::kFadeOut: state_.requested = kFadingOut; break;
                case Next::kDone: state_.requested = kDone; break;
            }
            break;
        case kFadingOut: UpdateFadingOut(); break;
        default: break;
    }
}

void ScreenTask::UpdateFadingIn() {
    auto fade = fadeIn_.lock();
    if (state_.IsFirstFrame() && fade) fade->SetRunning(true);
    if (!fade || fade->IsFinished()) {
        OnShown();
        // Set after the hook, this replaces any phase OnShown asked for.
        state_.requested = kShowing;
    }
}

void ScreenTask::UpdateFadingOut() {
    auto fade = fadeOut_.lock();
    if (state_.IsFirstFrame()) {
        OnFadeOut();
        if (fade) fade->SetRunning(true);
    }
    // Without a fade both hooks run in this one update, OnFadeOut first.
    if (!fade || fade->IsFinished()) {
        OnFadedOut();
        state_.requested = kDone;
    }
}

}  // namespace scene
