// The pool display: bar widths from the counters, the text of each mode,
// and what one draw puts on the screen.
#include <gtest/gtest.h>

#include "debug/debug_manager_task.h"
#include "debug/heap_task.h"
#include "tests/debug/debug_run.h"

namespace {

using debug::HeapRow;
using debug::MakeHeapRow;
using debug::PoolCounters;

// 64-bit on purpose: 4096 * MiB is 2^32, which a 32-bit product could not hold.
constexpr int64_t MiB = 1 << 20;

// Counters are given as use, peak and budget. The use bar is use * 128 / budget and the red bar is
// the part of the peak above the use. With 8, 16 and 32 MiB that is 8 * 128 / 32 = 32 and (16 - 8)
// * 128 / 32 = 32. A peak below the use clamps to 0 rather than going negative. Row 0 is special:
// it reports zeros whatever its counters say, and even a budget of 0 does not skip it.
TEST(HeapWidget, BarWidthsAreTheShareOfTheBudgetIn128Pixels) {
    struct Case {
        const char* what;
        uint32_t row;
        std::optional<PoolCounters> pool;
        bool shown;
        int64_t inUse, useWidth, peakWidth;
    } cases[] = {
        {"use dropped from the peak", 1, PoolCounters{8 * MiB, 16 * MiB, 32 * MiB}, true, 8 * MiB, 32, 32},
        {"at the peak: no red", 1, PoolCounters{16 * MiB, 16 * MiB, 32 * MiB}, true, 16 * MiB, 64, 0},
        {"100 of 128 MiB", 2, PoolCounters{100 * MiB, 100 * MiB, 128 * MiB}, true, 100 * MiB, 100, 0},
        {"gigabytes do not wrap", 2, PoolCounters{3072 * MiB, 4096 * MiB, 4096 * MiB}, true, 3072 * MiB, 96, 32},
        {"a full budget", 1, PoolCounters{32 * MiB, 32 * MiB, 32 * MiB}, true, 32 * MiB, 128, 0},
        {"row 0 shows nothing of 128 MiB", 0, PoolCounters{8 * MiB, 16 * MiB, 32 * MiB}, true, 0, 0, 0},
        {"row 0 with no budget of its own", 0, PoolCounters{0, 0, 0}, true, 0, 0, 0},
        {"a budget of 0 skips the row", 1, PoolCounters{8 * MiB, 16 * MiB, 0}, false, 0, 0, 0},
        {"a missing pool skips the row", 2, std::nullopt, false, 0, 0, 0},
        {"a missing pool 0 too", 0, std::nullopt, false, 0, 0, 0},
        {"a peak read below the use draws no red", 1, PoolCounters{9 * MiB, 8 * MiB, 32 * MiB}, true, 9 * MiB, 36, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<HeapRow> row = MakeHeapRow(c.row, c.pool);
        ASSERT_EQ(row.has_value(), c.shown);
        // A skipped row has no values to compare, and reading the empty optional would be
        // undefined.
        if (!row) continue;
        EXPECT_EQ(row->inUse, c.inUse);
        EXPECT_EQ(row->useWidth, c.useWidth);
        EXPECT_EQ(row->peakWidth, c.peakWidth);
    }
}

// Hex is padded to eight digits and grows when needed: 5 GiB takes nine. Megabytes are
// right-aligned in seven characters with two decimals, so the 16 odd bytes of the second case show
// in hex (0x00800010) but vanish in 8.00MB.
TEST(HeapWidget, TextInHexOrMegabytes) {
    fixtures::DebugRun run({});
    auto heap = run.Manager()->GetHeapTask();
    struct Case {
        int64_t inUse;
        const char16_t *hex, *megabytes;
    } cases[] = {
        {0, u"0x00000000", u"   0.00MB"},
        {8 * MiB + 16, u"0x00800010", u"   8.00MB"},
        {1536 * 1024, u"0x00180000", u"   1.50MB"},
        {5ll << 30, u"0x140000000", u"5120.00MB"},
    };
    for (const Case& c : cases) {
        // The widths are left at 0 because the text depends on inUse alone.
        HeapRow row{c.inUse, 0, 0};
        ASSERT_EQ(heap->GetMode(), debug::HeapTask::kHex);
        EXPECT_EQ(heap->RowText(row), c.hex);
        heap->CycleMode();
        EXPECT_EQ(heap->RowText(row), c.megabytes);
        // Two more steps go from megabytes through hidden back to hex. The next case asserts hex
        // at its start, so the cycle has to be completed here.
        heap->CycleMode();
        heap->CycleMode();
    }
}

// The widget sits at (8, 32) and rows are 16 pixels apart, each bar starting 3 below its row: 35
// and 51. In row 1 the red bar begins where the yellow one ends, 8 + 32 = 40. The frame lies one
// pixel outside the 128-pixel bar, from x 7 to the column at 136.
TEST(HeapWidget, DrawsBarsFramesAndTextOfEachPoolThatExists) {
    fixtures::DebugRun run({});
    run.Frame();
    auto heap = run.Manager()->GetHeapTask();
    // Fixed counters replace the real ones so the widths are known. Pool 2 is withheld, and the
    // quad count below shows that its row leaves nothing behind.
    heap->SetPoolReader([](uint32_t i) -> std::optional<PoolCounters> {
        if (i == 2) return std::nullopt;
        return PoolCounters{8 * MiB, 16 * MiB, 32 * MiB};
    });
    run.Device().ClearCalls();
    heap->Draw(nullptr, debug::DebugManagerTask::kDrawKey);
    const auto quads = fixtures::DrawnQuads(run.Device());

    // Rows 0 and 1: six rectangles each, then their texts (10 glyphs each).
    ASSERT_EQ(quads.size(), 6u * 2 + 10u * 2);
    // The order is use bar, red bar, then the top, left, right and bottom edges. Row 0's bars have
    // width 0 but are still queued, so they count among the six.
    struct Rect {
        float x, y, w, h;
        uint32_t colour;
    } rects[] = {
        {8, 35, 0, 12, 0xC0FFFF00},  {8, 35, 0, 12, 0xC0FF0000},   {7, 34, 129, 1, 0xC0FFFFFF},
        {7, 34, 1, 13, 0xC0FFFFFF},  {136, 34, 1, 13, 0xC0FFFFFF}, {7, 47, 129, 1, 0xC0FFFFFF},
        {8, 51, 32, 12, 0xC0FFFF00}, {40, 51, 32, 12, 0xC0FF0000}, {7, 50, 129, 1, 0xC0FFFFFF},
        {7, 50, 1, 13, 0xC0FFFFFF},  {136, 50, 1, 13, 0xC0FFFFFF}, {7, 63, 129, 1, 0xC0FFFFFF},
    };
    for (size_t i = 0; i < std::size(rects); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quads[i].x, rects[i].x);
        EXPECT_FLOAT_EQ(quads[i].y, rects[i].y);
        EXPECT_FLOAT_EQ(quads[i].width, rects[i].w);
        EXPECT_FLOAT_EQ(quads[i].height, rects[i].h);
        EXPECT_EQ(quads[i].colour, rects[i].colour);
    }
    // Row 0 prints 0, row 1 its pool's use.
    EXPECT_FLOAT_EQ(quads[12].x, 8 + 131);
    EXPECT_FLOAT_EQ(quads[12].y, 32);
    // The rectangles of both rows come before any text: quads 0 to 11 are rectangles, 12 to 21 the
    // text of row 0, and 22 is the first glyph of row 1.
    EXPECT_FLOAT_EQ(quads[22].y, 32 + 16);
    EXPECT_EQ(quads[12].colour, 0xC0FFFFFFu);
}

// Draw is called directly, so the widget itself has to check its mode and the layer. With
// debugMode true the layer is shown and the mode is hidden; with false the mode stays at hex and
// the layer is what hides it. Each pass therefore tests one reason alone.
TEST(HeapWidget, ModeZeroAndAHiddenLayerDrawNothing) {
    for (bool debugMode : {true, false}) {
        fixtures::DebugRun run({.debugMode = debugMode});
        run.Frame();
        auto heap = run.Manager()->GetHeapTask();
        if (debugMode) {
            heap->CycleMode();
            heap->CycleMode();
            ASSERT_EQ(heap->GetMode(), debug::HeapTask::kHidden);
        }
        // The frame above may already have drawn the widget, and those calls must not count.
        run.Device().ClearCalls();
        heap->Draw(nullptr, debug::DebugManagerTask::kDrawKey);
        EXPECT_TRUE(fixtures::DrawnQuads(run.Device()).empty()) << debugMode;
    }
}

}  // namespace
