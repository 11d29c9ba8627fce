/*
 * Builds the display's models once in Start, re-poses them every Update and submits them in Draw.
 * Each Update evaluates the animations first and only then writes digits, life cell, bar and
 * markers over the resulting node states, so that order must stay. The gauge enemy is looked up
 * once per Update and kept in gaugeEnemy_, which both the opening counters and the bar read. A
 * model that failed to load stays null in models_, and every user of it tests for that.
 */
#include "game/console/console_task.h"

#include <algorithm>
#include <cmath>

#include "app/app_game.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/game_context.h"
#include "game/player_context.h"
#include "game/stage_task.h"

namespace game {

namespace {

using qor::sa::SAModel;
using qor::sa::SANodeState;
using qor::sa::SATransform;

// The atlas every digit and life cell comes from: the first one a model declares.
constexpr int32_t kCellAtlas = 1;

// The display's centre sits on the playfield's; the score lines one pixel lower.
constexpr SATransform kCentred{240.0f, -320.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu};
constexpr SATransform kScoreLine{240.0f, -321.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu};

// Folds a null model and a model without an instance into one null result, so callers test only
// the node.
SANodeState* NodeOf(SAModel* model, int32_t node) {
    qor::sa::SAModelInstance* instance = model ? model->GetInstance() : nullptr;
    return instance ? instance->GetNodeState(node) : nullptr;
}

// Writes atlas cell `cell` into the node's UV corners; a cell the atlas does
// not have leaves the node as it was.
void SetCell(SAModel* model, SANodeState* s, int32_t cell) {
    // GetInstance is used unchecked here: `s` must come from NodeOf on this same model, which
    // proves the instance exists.
    const qor::sa::SAModelImage* image = model->GetInstance()->GetImage();
    const qor::sa::SabCell* c = image ? image->GetCell(kCellAtlas, cell) : nullptr;
    if (!c) return;
    // Corners 1 and 3 share the right edge u1, corners 0 and 2 the left edge u0; UpdateGauge
    // relies on this order when it crops the bar. Only the corners change, never s->cell, so the
    // node's own cell stays usable as a base.
    s->corners[0] = {c->u0, c->v0};
    s->corners[1] = {c->u1, c->v0};
    s->corners[2] = {c->u0, c->v1};
    s->corners[3] = {c->u1, c->v1};
}

// `digits` decimal digits of `value` into the nodes from kFirstDigitNode up
// (units first), the cells counted from the units node's own. Zeros above
// the highest other digit are hidden; the units always show.
void ShowDigits(SAModel* model, uint64_t value, int32_t digits) {
    // `digits` must not exceed kScoreDigits, the size of the local array. Example: 1050 in 5
    // digits fills digit with 0, 5, 0, 1, 0 and highest becomes 3, so nodes 2 to 5 show and node 6
    // is hidden. For 0, highest stays 0 and a single 0 shows.
    const SANodeState* units = NodeOf(model, ConsoleTask::kFirstDigitNode);
    if (!units) return;
    const int32_t zeroCell = units->cell;
    int32_t highest = 0;
    int32_t digit[ConsoleTask::kScoreDigits] = {};
    for (int32_t i = 0; i < digits; ++i, value /= 10) {
        digit[i] = static_cast<int32_t>(value % 10);
        if (digit[i] != 0) highest = i;
    }
    for (int32_t i = 0; i < digits; ++i) {
        SANodeState* s = NodeOf(model, ConsoleTask::kFirstDigitNode + i);
        if (!s) continue;
        s->visible = i <= highest;
        SetCell(model, s, zeroCell + digit[i]);
    }
}

}  // namespace

ConsoleTask::~ConsoleTask() = default;

// The draw key is registered even when the content manager or texture accessor is absent; the
// models then stay null and Draw submits nothing.
void ConsoleTask::Start() {
    RegisterDraw(kDrawKey);
    AppGame* app = GetAppGame();
    qor::content::ContentManager* content = app ? app->GetContentManager() : nullptr;
    qor::sa::ITextureAccessor* accessor = app ? app->GetTexAccessor() : nullptr;
    if (!content || !accessor) return;
    auto make = [&](const char* name) -> std::shared_ptr<SAModel> {
        auto data = content->Get<qor::sa::SAModelData>(name);
        if (!data) return nullptr;
        auto model = std::make_shared<SAModel>();
        if (!model->SetData(accessor, data)) return nullptr;
        if (qor::sa::SAMotionHandle* motion = model->GetMotion(0)) motion->SetActive(true);
        model->UpdateAnimation(0.0f, nullptr, nullptr);
        return model;
    };
    for (int32_t i = 0; i < kBaseModelCount; ++i) models_[static_cast<size_t>(i)] = make(kBaseModelNames[i]);
    for (int32_t i = 0; i < kBombIconCount; ++i) models_[static_cast<size_t>(kFirstBombIcon + i)] = make(kBombIconName);
    models_[kGauge] = make(kGaugeName);
}

// The delay must fill before the opening moves, and both rise in the call that fills it: from 0,
// the 16th named call gives opening 1 and the 31st gives 16. Without an enemy the opening runs
// down first, then the delay, so an enemy named again while the gauge is still closing reopens it
// at once.
void ConsoleTask::StepGauge(bool named, int32_t* delay, int32_t* opening) {
    if (named) {
        if (*delay < kGaugeFrames) ++*delay;
        if (*delay == kGaugeFrames && *opening < kGaugeFrames) ++*opening;
    } else if (*opening > 0) {
        --*opening;
    } else if (*delay > 0) {
        --*delay;
    }
}

void ConsoleTask::ReadGaugeEnemy() {
    // Cleared first, so a missing stage, manager or valid index leaves no enemy from the frame
    // before.
    gaugeEnemy_.reset();
    StageTask* stage = GetStageTask();
    const EnemyManagerTask* enemies = stage ? stage->GetEnemyManagerTask() : nullptr;
    if (enemies && enemies->IsValidIndex(enemies->GetGaugeEnemy()))
        gaugeEnemy_ = enemies->GetEnemy(enemies->GetGaugeEnemy());
}

void ConsoleTask::Update(qor::GameTime*) {
    StageTask* stage = GetStageTask();
    const GameContext* game = stage ? stage->GetGameContext() : nullptr;
    const PlayerContext* player = game ? game->GetPlayerContext() : nullptr;
    const uint64_t score = player ? player->score : 0;
    const uint64_t highScore = std::max(game ? game->topScore : 0, player ? player->highScore : 0);
    ReadGaugeEnemy();
    StepGauge(gaugeEnemy_ != nullptr, &gaugeDelay_, &gaugeOpening_);

    // Must precede the setters below, which overwrite node states that the evaluation produces.
    for (int32_t i = 0; i < kBaseModelCount; ++i)
        if (SAModel* m = models_[static_cast<size_t>(i)].get())
            m->UpdateAnimation(1.0f, i == kScore || i == kHighScore ? &kScoreLine : &kCentred, nullptr);
    if (SAModel* gauge = models_[kGauge].get()) {
        SATransform t = kCentred;
        // The gauge unfolds vertically: an opening of 4 gives a scale of 0.25. At 0 it is hidden
        // altogether.
        t.scaleY = static_cast<float>(gaugeOpening_) / kGaugeFrames;
        gauge->UpdateAnimation(1.0f, &t, nullptr);
        gauge->SetVisible(gaugeOpening_ > 0);
    }
    for (int32_t i = 0; i < kBombIconCount; ++i)
        if (SAModel* icon = models_[static_cast<size_t>(kFirstBombIcon + i)].get()) {
            // Icons stand 48 apart, from x 24 for the first to 264 for the sixth. All are posed
            // here, though Draw submits just the first bombIconsShown_.
            const SATransform t{24.0f + 48.0f * static_cast<float>(i), -615.0f, 1.0f, 1.0f, 0, 0xFFFFFFFFu};
            icon->UpdateAnimation(1.0f, &t, nullptr);
        }

    // Lives and bombs below 0 never happen in play; they show as none.
    const int32_t lives = player ? std::clamp(player->lives, 0, kMaxLifeCell) : 0;
    // The life count is an offset from the node's own cell; 8 lives show the same cell as 6.
    if (SANodeState* s = NodeOf(models_[kLife].get(), kLifeNode)) SetCell(models_[kLife].get(), s, s->cell + lives);
    bombIconsShown_ = player ? std::clamp(player->bombs, 0, kBombIconCount) : 0;

    SetScore(score);
    SetHighScore(highScore);
    SetGemCounter(player ? player->gemCounter : 0);
    UpdateGauge();
}

void ConsoleTask::SetScore(uint64_t value) {
    // Without the cap, ShowDigits would drop the digits above the 14th, and 100,000,000,000,000
    // would appear as a lone 0.
    ShowDigits(models_[kScore].get(), std::min(value, kMaxScoreShown), kScoreDigits);
}

void ConsoleTask::SetHighScore(uint64_t value) {
    ShowDigits(models_[kHighScore].get(), std::min(value, kMaxScoreShown), kScoreDigits);
}

void ConsoleTask::SetGemCounter(int32_t value) {
    // Clamped while still signed, since a negative count cast to uint64_t would become a huge
    // number.
    ShowDigits(models_[kCrystal].get(), static_cast<uint64_t>(std::clamp(value, 0, kMaxGemsShown)), kGemDigits);
}

float ConsoleTask::GaugeRatio(int32_t hitPoints, int32_t full) {
    return full > 0 ? static_cast<float>(hitPoints) / static_cast<float>(full) : 0.0f;
}

float ConsoleTask::MarkerOffset(int32_t floor, float width, int32_t full) {
    // Rounded down to a whole unit: floor 333 of 1000 on a bar 200 wide is 66.6, so the marker
    // moves 66.
    return full > 0 ? std::floor(static_cast<float>(floor) * width / static_cast<float>(full)) : 0.0f;
}

// Call once per evaluation of the gauge model: marker x is added to and bar width multiplied in
// place, so a second call would apply both twice. While the gauge closes after its enemy is gone,
// the ratio and phase count are 0, giving an empty bar without markers.
void ConsoleTask::UpdateGauge() {
    SAModel* gauge = models_[kGauge].get();
    SANodeState* bar = NodeOf(gauge, kBarNode);
    const EnemyTask* enemy = gaugeEnemy_.get();
    const int32_t full = enemy ? enemy->GetType().hitPoints : 0;
    const float ratio = enemy ? GaugeRatio(enemy->GetHitPoints(), full) : 0.0f;
    const int32_t phases = enemy ? enemy->GetPhaseCount() : 0;
    const int32_t passed = enemy ? enemy->GetPhaseIndex() : 0;
    // Taken before the bar is shortened, because the markers are spread over the full width.
    const float width = bar ? bar->width : 0.0f;
    for (int32_t i = 0; i < kMarkerCount; ++i) {
        SANodeState* marker = NodeOf(gauge, kFirstMarkerNode + i);
        if (!marker) break;
        // Phases is 0 without an enemy, so this condition also guards the dereference. Markers of
        // passed phases are moved too, but the next line hides them.
        if (i < phases) marker->x += MarkerOffset(enemy->GetPhaseFloor(i), width, full);
        marker->visible = i >= passed && i < phases;
    }
    if (!bar) return;
    bar->width = width * ratio;
    // The right-hand u shrinks with the width, so the texture is cropped rather than squeezed: at
    // ratio 0.25, edges 0.5 and 0.9 become 0.5 and 0.6.
    bar->corners[1].u = bar->corners[0].u + ratio * (bar->corners[1].u - bar->corners[0].u);
    bar->corners[3].u = bar->corners[2].u + ratio * (bar->corners[3].u - bar->corners[2].u);
}

void ConsoleTask::Draw(qor::GameTime*, int) {
    AppGame* app = GetAppGame();
    qor::graphics::SpriteBatch* batch = app ? app->GetSpriteBatch() : nullptr;
    if (!batch) return;
    batch->Begin();
    auto draw = [&](int32_t which) {
        if (SAModel* m = models_[static_cast<size_t>(which)].get()) m->Draw(app->GetModelSink(), nullptr);
    };
    // One sprite pass holds everything, with the gauge submitted last.
    for (int32_t i = 0; i < kBaseModelCount; ++i) draw(i);
    for (int32_t i = 0; i < bombIconsShown_; ++i) draw(kFirstBombIcon + i);
    draw(kGauge);
    batch->End();
}

std::shared_ptr<SAModel> ConsoleTask::GetModel(int32_t which) const {
    // Checked before the cast, which would turn a negative index into a huge one.
    if (which < 0 || which >= kModelCount) return nullptr;
    return models_[static_cast<size_t>(which)];
}

}  // namespace game
