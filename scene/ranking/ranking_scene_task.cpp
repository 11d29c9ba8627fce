/*
 * Shows one ranking table until a decide press or a spent countdown ends it. RankingSceneTask
 * hands its table number and countdown flag to a new RankingTask. The task gets its picture and
 * fonts in Start, lays the rows out afresh from the score data on each Draw, and asks for the
 * fade-out from UpdateShowing. When it is done, the scene notes whether the countdown ran out and
 * pops itself.
 */
#include "scene/ranking/ranking_scene_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/scene_kit/push_start_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/score_data.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "scene/ranking/ranking_row.h"
#include "scene/screen_input.h"

namespace scene::ranking {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTitleShadow = 0xFF910709u;
const char16_t* const kTableTitles[2] = {u"Normal Mode", u"Ranker Mode"};
}  // namespace

RankingTask::~RankingTask() = default;

void RankingTask::Start() {
    RegisterDraw(0);
    // Leaving here keeps the picture, fonts and prompt null, which is why the later methods test
    // them before use.
    if (!HasServices()) return;
    AppGame* game = GetAppGame();
    background_ = app::GetTexture(game, "ranking.png");
    small_ = app::GetSpriteFont(game, "font0p.font");
    large_ = app::GetSpriteFont(game, "font2p.font");
    pushStart_ = AddChild(new PushStartTask(game, 1, kPromptTop));
    AddFades(2, 60, kBlack, false);
}

void RankingTask::OnShown() {
    if (pushStart_) pushStart_->SetVisible(true);
}

ScreenTask::Next RankingTask::UpdateShowing() {
    return IsDecidedOrTimedOut(this, &countdown_, countdownEnabled_) ? Next::kFadeOut : Next::kStay;
}

void RankingTask::OnFadeOut() {
    if (pushStart_) pushStart_->SetVisible(false);
}

void RankingTask::Draw(qor::GameTime*, int) {
    AppGame* game = GetAppGame();
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(game);
    if (!batch) return;
    const qor::graphics::RectangleF picture{0, 0, 480, 640};
    batch->Begin();
    if (background_) batch->DrawAt(background_.get(), {0, 0}, &picture, kWhite);
    if (large_ && table_ >= 0 && table_ < 2) {
        const float x = kTitleRight, y = kTitleTop, d = kTitleShadowOffset;
        // The shadow goes first, at (430, 72), so the white title at (428, 70) covers it.
        batch->DrawText({x + d, y + d, 0, 0}, large_.get(), kTableTitles[table_], kTitleShadow,
                        qor::graphics::kTextRight);
        batch->DrawText({x, y, 0, 0}, large_.get(), kTableTitles[table_], kWhite, qor::graphics::kTextRight);
    }
    // PaintRankingRow runs a sprite pass of its own, so this one must end before the rows.
    batch->End();
    for (const RankingRowLayout& row : LayoutRows())
        PaintRankingRow(row, batch, small_.get(), large_.get(), background_.get());
}

std::vector<RankingRowLayout> RankingTask::LayoutRows() const {
    std::vector<RankingRowLayout> rows;
    const AppGame* game = GetAppGame();
    const ScoreData* scores = game ? game->GetScoreData() : nullptr;
    for (int row = 0; row < 5 && scores; ++row) {
        const ScoreEntry* e = scores->GetEntry(table_, row);
        // A missing entry leaves a gap: the rows below keep their places because y comes from the
        // row number, for example 112 + 96 * 4 = 496 for row 4.
        if (!e) continue;
        // A name fills at most its 16 units, ended or not.
        size_t units = 0;
        while (units < 16 && e->name[units] != 0) ++units;
        rows.push_back(LayoutRankingRow(row, std::u16string_view(e->name, units), e->score, e->progress, e->playerType,
                                        1.0f, 0, kFirstRowY + kRowStep * static_cast<float>(row)));
    }
    return rows;
}

RankingTask* RankingSceneTask::CreateTask() {
    auto* task = new RankingTask(GetAppGame(), table_, countdownEnabled_);
    // The task already holds its own copies, so resetting the fields here affects only the next
    // push.
    timedOut_ = false;
    table_ = 0;
    countdownEnabled_ = true;
    return task;
}

void RankingSceneTask::OnTaskDone(SceneStack* stack, RankingTask& task) {
    timedOut_ = task.GetCountdown() <= 0;
    stack->Pop();
}

}  // namespace scene::ranking
