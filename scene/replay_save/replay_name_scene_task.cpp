/*
 * Lets the player type the name for one replay and hands the result back through the scene.
 * PrepareReplayName fills the scene before the push, and CreateTask builds a task whose grid
 * starts from that name. The task turns the grid's finish or cancel into its fade-out, and
 * OnPopping copies the name and the cancelled flag into the scene for whoever pushed it.
 */
#include "scene/replay_save/replay_name_scene_task.h"

#include "app/app_services.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "game/game_context.h"
#include "game/player_context.h"

namespace scene::replay_save {

namespace {
constexpr uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

void PrepareReplayName(const char16_t* defaultName, int slot, ReplayNameSceneTask* scene, game::GameContext* context) {
    if (!scene) return;
    scene->cancelled_ = false;
    scene->prepared_ = true;
    scene->slot_ = slot;
    // The text is copied, but the context below is kept as a bare pointer and read on each Draw,
    // so the game must outlive the naming.
    scene->name_ = defaultName ? defaultName : u"";
    scene->context_ = context;
}

ReplayNameTask::ReplayNameTask(AppGame* game, ReplayNameSceneTask* scene)
    : ScreenTask("ReplayNameTask", game, Opening::kShown),
      scene_(scene),
      grid_(scene ? scene->GetEnteredName() : u"", true) {}

ReplayNameTask::~ReplayNameTask() = default;

void ReplayNameTask::Start() {
    RegisterDraw(0);
    if (!HasServices()) return;
    AppGame* game = GetAppGame();
    picture_ = app::GetTexture(game, "replay_name.png");
    font_ = app::GetSpriteFont(game, "font0p.font");
}

ScreenTask::Next ReplayNameTask::UpdateShowing() {
    // Without fades the fade-out is the one update between the name and
    // the end.
    switch (grid_.Update(this)) {
        case NameGrid::kFinished: return Next::kFadeOut;
        // Both results leave the same way; this flag alone tells them apart afterwards.
        case NameGrid::kCancelled: cancelled_ = true; return Next::kFadeOut;
        default: return Next::kStay;
    }
}

ReplayEntryLayout ReplayNameTask::LayoutEntry() const {
    // Each link may be null: without a context the entry shows score 0, progress index 0 and the
    // date 00/00/00.
    const game::GameContext* context = scene_ ? scene_->GetGameContext() : nullptr;
    const game::PlayerContext* player = context ? context->GetPlayerContext() : nullptr;
    EntryDate date;
    if (context) date = {context->endDate.year, context->endDate.month, context->endDate.day};
    return LayoutReplayEntry(scene_ ? scene_->GetSlot() : 0, grid_.GetName(), player ? player->score : 0,
                             context ? context->progressIndex : 0, 1.0f, date, kEntryX, kEntryY);
}

void ReplayNameTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    const qor::graphics::RectangleF picture{0, 0, 480, 640};
    batch->Begin();
    if (picture_) batch->DrawAt(picture_.get(), {0, 0}, &picture, kWhite);
    // The entry opens its own sprite pass, so the picture's pass has to be closed first.
    batch->End();
    PaintReplayEntry(LayoutEntry(), batch, font_.get());
    grid_.Draw(batch, font_.get());
}

ReplayNameTask* ReplayNameSceneTask::CreateTask() {
    cancelled_ = false;
    return new ReplayNameTask(GetAppGame(), this);
}

void ReplayNameSceneTask::OnPopping(ReplayNameTask* task) {
    // Without a task the prepared name stays in place.
    if (task) {
        name_ = task->GetName();
        cancelled_ = task->IsCancelled();
    }
    prepared_ = false;
}

}  // namespace scene::replay_save
