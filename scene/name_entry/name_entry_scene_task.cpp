/*
 * Shows a new ranking row whose name follows what the player types on a grid, and hands the
 * finished name back through the scene. PrepareNameEntry has to run before the scene makes its
 * task, because the task's constructor copies the scene's name into the grid once. From then on
 * the grid holds the working name, UpdateShowing steps it, and OnPopping writes it back to name_
 * for the caller.
 */
#include "scene/name_entry/name_entry_scene_task.h"

#include <algorithm>
#include <climits>

#include "app/app_services.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "game/game_context.h"
#include "game/player_context.h"

namespace scene::name_entry {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kEntryY = 104;
}  // namespace

// A null default name becomes an empty one. The context is kept as a plain pointer and read again
// whenever the row is laid out, so it must outlive the shown task.
void PrepareNameEntry(const char16_t* defaultName, int rank, NameEntrySceneTask* scene, game::GameContext* context) {
    if (!scene) return;
    scene->prepared_ = true;
    scene->rank_ = rank;
    scene->name_ = defaultName ? defaultName : u"";
    scene->context_ = context;
}

NameEntryTask::NameEntryTask(AppGame* game, NameEntrySceneTask* scene)
    : ScreenTask("NameEntryTask", game), scene_(scene), grid_(scene ? scene->GetEnteredName() : u"", false) {}

NameEntryTask::~NameEntryTask() = default;

void NameEntryTask::Start() {
    RegisterDraw(0);
    if (!HasServices()) return;
    AppGame* game = GetAppGame();
    picture_ = app::GetTexture(game, "name_entry.png");
    font_ = app::GetSpriteFont(game, "font0p.font");
    AddFades(1, 60, kBlack, true);
}

ScreenTask::Next NameEntryTask::UpdateShowing() {
    // Tested first, so the update that finishes the name still returns kStay, and the grid takes
    // no input after it.
    if (finished_) return Next::kFadeOut;
    // Button 13 on an empty name does nothing here: a ranking row always
    // gets a name, if an empty one.
    finished_ = grid_.Update(this) != NameGrid::kTyping;
    return Next::kStay;
}

ranking::RankingRowLayout NameEntryTask::LayoutEntry() const {
    const game::GameContext* context = scene_ ? scene_->GetGameContext() : nullptr;
    const game::PlayerContext* player = context ? context->GetPlayerContext() : nullptr;
    // The score is unsigned and the row takes a signed one: without the clamp, 2^63 would turn
    // negative.
    const int64_t score = player ? static_cast<int64_t>(std::min<uint64_t>(player->score, INT64_MAX)) : 0;
    return ranking::LayoutRankingRow(scene_ ? scene_->GetRankPosition() : 0, grid_.GetName(), score,
                                     context ? context->progressIndex : 0, context ? context->playerType : 0, 1.0f, 0,
                                     kEntryY);
}

void NameEntryTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    const qor::graphics::RectangleF picture{0, 0, 480, 640};
    batch->Begin();
    if (picture_) batch->DrawAt(picture_.get(), {0, 0}, &picture, kWhite);
    batch->End();
    // The row's panel comes from this screen's own picture.
    ranking::PaintRankingRow(LayoutEntry(), batch, font_.get(), font_.get(), picture_.get());
    grid_.Draw(batch, font_.get());
}

void NameEntrySceneTask::OnPopping(NameEntryTask* task) {
    // Without a task the prepared default name stays.
    if (task) name_ = task->GetName();
    prepared_ = false;
}

}  // namespace scene::name_entry
