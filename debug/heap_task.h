#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "debug/widget_base_task.h"

namespace debug {

// What the display reads of one pool.
struct PoolCounters {
    int64_t inUse = 0;
    int64_t peak = 0;
    int64_t budget = 0;
};

// One row of the display: the bytes shown and the widths in pixels of the
// yellow bar (in use) and the red bar after it (peak above the use) in the
// 128-pixel box. 64-bit: use x 128 passes 32 bits once a pool holds 16 MiB.
struct HeapRow {
    int64_t inUse = 0;
    int64_t useWidth = 0;
    int64_t peakWidth = 0;
};

// Row `index` for its pool's counters: none for a missing pool or a budget
// of 0. Row 0 always shows an empty 128 MiB, whatever its pool holds.
std::optional<HeapRow> MakeHeapRow(uint32_t index, const std::optional<PoolCounters>& pool);

// The application's pools 0 to 2 as bars of their budget, with the bytes in
// use in hexadecimal or in megabytes (key 3 cycles hidden, hex, megabytes).
class HeapTask : public WidgetBaseTask {
public:
    enum Mode : int32_t { kHidden = 0, kHex = 1, kMegabytes = 2 };
    static constexpr uint32_t kRows = 3;
    static constexpr float kBoxWidth = 128.0f;
    static constexpr float kBarHeight = 12.0f;

    using PoolReader = std::function<std::optional<PoolCounters>(uint32_t index)>;

    HeapTask(AppGame* game, DebugManagerTask* owner);

    void Draw(qor::GameTime* time, int key) override;

    void CycleMode() { mode_ = (mode_ + 1) % 3; }
    int32_t GetMode() const { return mode_; }
    // The text beside a row in the current mode.
    std::u16string RowText(const HeapRow& row) const;
    // The application's pools unless a test hands in others.
    void SetPoolReader(PoolReader reader) { readPool_ = std::move(reader); }

private:
    int32_t mode_ = kHex;
    PoolReader readPool_;
};

}  // namespace debug
