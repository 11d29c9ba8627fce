/*
 * Spawns, moves, draws and hashes the items lying on a stage. SpawnItem makes the task for a kind
 * and hands it to the manager as a child; Start then registers the two draw keys and calls the
 * kind's Load. Each Update ages the item before moving it, and Draw picks the sprite or the hit
 * circle by key. Only the bomb item moves: it takes its headings from the stage's shared random
 * sequence, so the number and order of its draws matter to replays.
 */
#include "game/item/item_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "debug/hit_shape_overlay.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "engine/math/deterministic.h"
#include "game/stage_context.h"
#include "game/stage_task.h"

namespace game {

namespace {

// The bomb item's four frames, 64 pixels apart from (0, 416) on the gem
// sheet; the still items' frames sit side by side at the top of their own.
constexpr const char* kBombSheet = "crystal.png";
constexpr const char* kItemSheet = "items.png";
constexpr float kFrameSize = 64.0f;
constexpr float kBombFrameY = 416.0f;
constexpr float kLifeUpFrameX = 0.0f;
constexpr float kPowerUpFrameX = 64.0f;

// Playfield x runs from the centre and y runs up, so (0, 640) lands at screen (240, 0). The origin
// of half a frame centres the sprite on the item. Without a texture or batch nothing is drawn.
void DrawFrame(AppGame* app, qor::graphics::Texture2D* texture, Vector2 position, float frameX, float frameY) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(app);
    if (!texture || !batch) return;
    const qor::graphics::RectangleF source{frameX, frameY, kFrameSize, kFrameSize};
    batch->Begin();
    batch->Draw(texture, {position.x + 240.0f, 640.0f - position.y}, &source, 0xFFFFFFFFu, 0.0f,
                {kFrameSize / 2, kFrameSize / 2}, {1.0f, 1.0f}, 0.0f, qor::graphics::kBlendAlpha,
                qor::graphics::kFilterPoint);
    batch->End();
}

// The header gives the colour as a plain number; the build stops if it drifts from the overlay's
// own item colour.
static_assert(ItemTask::kShapeColour == debug::kShapeItem);

}  // namespace

// The circle has radius 0 until the kind's Load sets it.
ItemTask::ItemTask(const char* name, AppGame* game, StageTask* stage, int32_t kind, Vector2 position)
    : GameBaseTask(name, game, stage),
      kind_(kind),
      position_(position),
      shape_{kShapeColour, position.x, position.y, 0.0f} {}

ItemTask::~ItemTask() = default;

// Load is virtual, so it runs here and not in the constructor, where the derived version could not
// be reached yet.
void ItemTask::Start() {
    RegisterDraw(kDrawKey);
    RegisterDraw(kHitShapeKey);
    Load();
}

// age_ starts at -1, so the first update moves the item at age 0.
void ItemTask::Update(qor::GameTime*) {
    ++age_;
    Move();
}

void ItemTask::Draw(qor::GameTime*, int relativeKey) {
    if (relativeKey == kHitShapeKey)
        DrawHitShape();
    else
        DrawSprite();
}

void ItemTask::DrawHitShape() {
    StageTask* stage = GetStageTask();
    debug::HitShapeOverlay* overlay = stage ? stage->BeginHitShapes() : nullptr;
    if (!overlay) return;
    overlay->Push(ToHitShape(shape_));
    overlay->Draw();
}

// The circle is left out: its centre follows the position and its radius is a constant.
void ItemTask::HashState(StateHasher& h) const {
    h.Add(kind_);
    h.Add(age_);
    h.Add(position_.x);
    h.Add(position_.y);
    h.Add(velocity_.x);
    h.Add(velocity_.y);
}

// Headings count 65536 to a turn, clockwise from up. The bottom middle range runs past 65536 to
// keep start below end; HeadingVelocity wraps the result. At (-220, 300) the item is in the left
// column, middle row, and gets {0, 32768}, the right half.
BombItemTask::HeadingRange BombItemTask::RangeAt(Vector2 p) {
    // Rows bottom, middle, top; columns left, middle, right.
    static constexpr HeadingRange kZones[3][3] = {
        {{0, 16384}, {49152, 81920}, {49152, 65536}},
        {{0, 32768}, {0, 65536}, {32768, 65536}},
        {{16384, 32768}, {16384, 49152}, {32768, 49152}},
    };
    // The limits lie 32 inside the bounce area, so an item that crossed an edge falls in that
    // edge's zone.
    const int column = p.x < -208.0f ? 0 : (p.x > 208.0f ? 2 : 1);
    const int row = p.y < 88.0f ? 0 : (p.y > 608.0f ? 2 : 1);
    return kZones[row][column];
}

BombItemTask::BombItemTask(AppGame* game, StageTask* stage, Vector2 position)
    : ItemTask("BombItemTask", game, stage, kItemBomb, position) {}

// The heading is picked whether or not there is content to load, so the random sequence does not
// depend on textures.
void BombItemTask::Load() {
    shape_.radius = kRadius;
    PickHeading();
    if (app::GetContentManager(GetAppGame())) texture_ = app::GetTexture(GetAppGame(), kBombSheet);
}

uint32_t BombItemTask::Draw32() {
    StageTask* stage = GetStageTask();
    StageContext* context = stage ? stage->GetStageContext().get() : nullptr;
    return context ? static_cast<uint32_t>(context->random()) : 0u;
}

bool BombItemTask::StageEndBegun() const {
    StageTask* stage = GetStageTask();
    const StageContext* context = stage ? stage->GetStageContext().get() : nullptr;
    return context && context->stageEnd;
}

void BombItemTask::PickHeading() {
    const HeadingRange range = RangeAt(position_);
    // The speed's draw is taken though it scales by nothing: replays expect
    // two draws per heading.
    const float speed = kSpeed + 0.0f * qor::math::UnitFromDraw(Draw32());
    // This must stay the second draw: swapped with the speed's, it would change the headings of a
    // replay.
    const float u = qor::math::UnitFromDraw(Draw32());
    velocity_ = HeadingVelocity(HeadingAngle(range, u), speed);
}

// For {0, 16384} the span is 16384 - 5460 = 10924, so u = 0.5 gives 2730 + 5462 = 8192, halfway
// between up and right.
int32_t BombItemTask::HeadingAngle(HeadingRange range, float u) {
    const int32_t span = range.end - range.start - 2 * kRangeMargin;
    return range.start + kRangeMargin + qor::math::TruncToInt(u * static_cast<float>(span));
}

Vector2 BombItemTask::HeadingVelocity(int32_t angle, float speed) {
    const float a = qor::math::AngleToRadians(angle & 0xFFFF);
    return {speed * qor::math::Sin(a), speed * qor::math::Cos(a)};
}

// The new heading is chosen from the point outside, but the step starts from the old one. From x =
// 239 with velocity 2, x = 241 is outside and picks a leftward heading, which is then applied to
// 239.
void BombItemTask::Move() {
    const Vector2 old = position_;
    position_.x += velocity_.x;
    position_.y += velocity_.y;
    if (!StageEndBegun() && !kBounceArea.Contains(position_.x, position_.y)) {
        PickHeading();
        // One step back inside along the new heading, not tested again.
        position_ = {old.x + velocity_.x, old.y + velocity_.y};
    }
    shape_.x = position_.x;
    shape_.y = position_.y;
    // The keep area is 32 wider on each side, half a frame, so a departing item is fully past the
    // edge before it is removed.
    if (!kKeepArea.Contains(position_.x, position_.y)) SetDead();
}

// Each frame lasts four updates: age 9 gives frame 2, at x = 128 on the sheet.
void BombItemTask::DrawSprite() {
    const float frame = static_cast<float>((age_ >> 2) & 3);
    DrawFrame(GetAppGame(), texture_.get(), position_, frame * kFrameSize, kBombFrameY);
}

// The texture name is kept as a pointer and read later in Load, so it must outlive the constructor
// call.
StillItemTask::StillItemTask(const char* name, AppGame* game, StageTask* stage, int32_t kind, Vector2 position,
                             const char* textureName, float frameX)
    : ItemTask(name, game, stage, kind, position), textureName_(textureName), frameX_(frameX) {}

void StillItemTask::Load() {
    shape_.radius = BombItemTask::kRadius;
    if (app::GetContentManager(GetAppGame())) texture_ = app::GetTexture(GetAppGame(), textureName_);
}

void StillItemTask::DrawSprite() { DrawFrame(GetAppGame(), texture_.get(), position_, frameX_, 0.0f); }

LifeUpItemTask::LifeUpItemTask(AppGame* game, StageTask* stage, Vector2 position)
    : StillItemTask("LifeUpItemTask", game, stage, kItemLifeUp, position, kItemSheet, kLifeUpFrameX) {}

PowerUpItemTask::PowerUpItemTask(AppGame* game, StageTask* stage, Vector2 position)
    : StillItemTask("PowerUpItemTask", game, stage, kItemPowerUp, position, kItemSheet, kPowerUpFrameX) {}

std::shared_ptr<ItemTask> ItemManagerTask::SpawnItem(Vector2 position, int32_t kind) {
    AppGame* app = GetAppGame();
    StageTask* stage = GetStageTask();
    switch (kind) {
        case kItemPowerUp: return AddChild(new PowerUpItemTask(app, stage, position));
        case kItemBomb: return AddChild(new BombItemTask(app, stage, position));
        case kItemLifeUp: return AddChild(new LifeUpItemTask(app, stage, position));
        default: return nullptr;
    }
}

// The child count goes in first, then the items in child order; a child that is not an item is
// counted but adds nothing more.
void ItemManagerTask::HashState(StateHasher& h) const {
    const auto children = GetChildren();
    h.Add(static_cast<uint32_t>(children.size()));
    for (const auto& child : children)
        if (const auto* item = dynamic_cast<const ItemTask*>(child.get())) item->HashState(h);
}

}  // namespace game
