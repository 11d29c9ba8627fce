/*
 * Draws a bar and a byte count for each memory pool. On each draw the counters come through
 * readPool_, by default the application's allocators, and MakeHeapRow turns them into pixel widths
 * or into no row at all. A missing pool leaves its place blank, since the other rows keep their
 * positions. The mode chooses the number format or hides everything.
 */
#include "debug/heap_task.h"

#include <cstdio>

#include "app/app_game.h"
#include "debug/debug_manager_task.h"
#include "debug/widget_text.h"
#include "engine/graphics/texture2d.h"
#include "engine/memory/app_allocator.h"

namespace debug {

namespace {

constexpr int64_t kRowZeroBudget = 128ll << 20;
constexpr uint32_t kBarYellow = 0xC0FFFF00u;
constexpr uint32_t kBarRed = 0xC0FF0000u;
constexpr uint32_t kFrameWhite = 0xC0FFFFFFu;

std::optional<PoolCounters> ReadAppPool(uint32_t index) {
    const AppAllocator* pool = GetAppAllocator(index);
    if (!pool) return std::nullopt;
    return PoolCounters{pool->GetBytesInUse(), pool->GetPeakBytes(), pool->GetBudget()};
}

}  // namespace

std::optional<HeapRow> MakeHeapRow(uint32_t index, const std::optional<PoolCounters>& pool) {
    if (!pool) return std::nullopt;
    // The missing-pool test comes first, so even row 0 needs its pool to exist, though its
    // counters are then replaced.
    PoolCounters c = index == 0 ? PoolCounters{0, 0, kRowZeroBudget} : *pool;
    if (c.budget <= 0) return std::nullopt;
    // The counters are read one by one while the loader thread may allocate:
    // a peak read just below the use draws no red rather than a negative bar.
    const int64_t peak = c.peak > c.inUse ? c.peak : c.inUse;
    const int64_t inUse = c.inUse > 0 ? c.inUse : 0;
    // Whole pixels, rounded down. With 16 MiB in use, a peak of 24 and a budget of 64, yellow is
    // 16 x 128 / 64 = 32 wide and red 8 x 128 / 64 = 16.
    return HeapRow{inUse, inUse * 128 / c.budget, (peak - inUse) * 128 / c.budget};
}

HeapTask::HeapTask(AppGame* game, DebugManagerTask* owner)
    : WidgetBaseTask("HeapTask", game, owner), readPool_(&ReadAppPool) {}

// 16 MiB reads "0x01000000" in hexadecimal and "  16.00MB" in megabytes, padded so that the
// numbers line up.
std::u16string HeapTask::RowText(const HeapRow& row) const {
    char line[48];
    if (mode_ == kMegabytes)
        std::snprintf(line, sizeof line, "%7.2fMB", static_cast<double>(row.inUse) / 1048576.0);
    else
        std::snprintf(line, sizeof line, "0x%08llX", static_cast<unsigned long long>(row.inUse));
    return Widen(line);
}

void HeapTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = GetAppGame() ? GetAppGame()->GetSpriteBatch() : nullptr;
    auto font = GetFont();
    auto white = GetWhiteTexture();
    if (!IsLayerShown() || mode_ == kHidden || !batch || !font || !white) return;
    std::optional<HeapRow> rows[kRows];
    // Calling an empty std::function would throw, so an unset reader counts as no pools.
    for (uint32_t i = 0; i < kRows; ++i) rows[i] = MakeHeapRow(i, readPool_ ? readPool_(i) : std::nullopt);

    const qor::graphics::Vector2 p = GetPosition();
    qor::graphics::Texture2D* t = white.get();
    batch->Begin();
    for (uint32_t i = 0; i < kRows; ++i) {
        if (!rows[i]) continue;
        // Rows are 16 pixels apart and bars start 3 below the text's top: row 2 has its bar at p.y
        // + 35.
        const float y = p.y + 3.0f + 16.0f * static_cast<float>(i);
        const float use = static_cast<float>(rows[i]->useWidth), peak = static_cast<float>(rows[i]->peakWidth);
        batch->DrawRect(t, {p.x, y, use, kBarHeight}, kBarYellow);
        batch->DrawRect(t, {p.x + use, y, peak, kBarHeight}, kBarRed);
        // The four frame lines lie just outside the bar area: the right one is at p.x + 128, the
        // first pixel past a full bar.
        batch->DrawRect(t, {p.x - 1.0f, y - 1.0f, kBoxWidth + 1.0f, 1.0f}, kFrameWhite);
        batch->DrawRect(t, {p.x - 1.0f, y - 1.0f, 1.0f, kBarHeight + 1.0f}, kFrameWhite);
        batch->DrawRect(t, {p.x + kBoxWidth, y - 1.0f, 1.0f, kBarHeight + 1.0f}, kFrameWhite);
        batch->DrawRect(t, {p.x - 1.0f, y + kBarHeight, kBoxWidth + 1.0f, 1.0f}, kFrameWhite);
    }
    // Text has its own loop, so the white-texture rectangles are queued together instead of
    // alternating with glyphs.
    for (uint32_t i = 0; i < kRows; ++i) {
        if (!rows[i]) continue;
        const std::u16string text = RowText(*rows[i]);
        batch->DrawText({p.x + kBoxWidth + 3.0f, p.y + 16.0f * static_cast<float>(i), 0.0f, 0.0f}, font.get(),
                        text.c_str(), kFrameWhite, 0);
    }
    batch->End();
}

}  // namespace debug
