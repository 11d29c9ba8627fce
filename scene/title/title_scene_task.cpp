#include "scene/title/title_scene_task.h"

#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/push_start_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "scene/screen_input.h"

namespace scene::title {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

TitleTask::~TitleTask() = default;

void TitleTask::Start() {
    RegisterDraw(0);
    AppGame* game = GetAppGame();
    if (!app::GetContentManager(game) || !app::GetSoundManager(game)) return;
    title_ = app::GetTexture(game, "title.png");
    font_ = app::GetSpriteFont(game, "font0p.font");
    pushStart_ = AddChild(new PushStartTask(game, 1));
    fadeIn_ = AddChild(new FadeTask(game, 2, FadeTask::kFadeIn, 60, kBlack, true));
    fadeOut_ = AddChild(new FadeTask(game, 2, FadeTask::kFadeOut, 60, kBlack, false));
}

void TitleTask::Update(qor::GameTime*) {
    state_.Advance();
    switch (state_.current) {
        case 0: {
            auto fade = fadeIn_.lock();
            if (!fade || fade->IsFinished()) {
                if (auto prompt = pushStart_.lock()) prompt->SetVisible(true);
                state_.requested = 1;
            }
            break;
        }
        case 1:
            if (countdown_ > 0) --countdown_;
            if (IsDecideTriggered()) {
                PlaySEForTask(1, this);
                state_.requested = 2;
            }
            if (countdown_ < 1) state_.requested = 2;
            break;
        case 2: {
            auto fade = fadeOut_.lock();
            if (state_.IsFirstFrame()) {
                if (auto prompt = pushStart_.lock()) prompt->SetVisible(false);
                if (fade) fade->SetRunning(true);
            }
            if (!fade || fade->IsFinished()) state_.requested = 3;
            break;
        }
        default: break;
    }
}

void TitleTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    const qor::graphics::RectangleF picture{0, 0, 480, 640};
    batch->Begin();
    if (title_) batch->DrawAt(title_.get(), {0, 0}, &picture, kWhite);
    if (font_)
        batch->DrawText({240, 520, 0, 0}, font_.get(), app::GetText(GetAppGame(), u"VERSION_TEXT"), kWhite,
                        qor::graphics::kTextCenter);
    batch->End();
}

void TitleSceneTask::OnPush(SceneStack*) {
    task_ = AddChild(new TitleTask(GetAppGame()));
    timedOut_ = false;
}

void TitleSceneTask::CheckSceneChange(SceneStack* stack) {
    auto task = task_.lock();
    if (!task || task->GetTaskState().current != 3) return;
    timedOut_ = task->GetCountdown() <= 0;
    stack->Pop();
}

void TitleSceneTask::OnPop(SceneStack*) {
    task_.reset();
    RemoveAllChildren();
}

}  // namespace scene::title
