#pragma once
#include <cstdint>

#include "debug/widget_base_task.h"
#include "engine/graphics/colors.h"
#include "engine/profiler.h"
#include "engine/system/stopwatch.h"
#include "engine/system/time_span.h"

namespace debug {

// One section of the current frame.
struct ProfileRecord {
    char name[32] = {};  // cut to 31 characters: callers may pass temporaries
    uint32_t colour = qor::graphics::Colors::White;
    int32_t depth = 0;    // sections open when it opened (0 = outermost)
    qor::TimeSpan start;  // since the frame's reset
    qor::TimeSpan end;    // 0 while open
};

// The profiler: records the frame's sections in fixed arrays (no allocation
// per section) and draws them as bars, one row per nesting depth, over a
// scale of ticks spanning one 60 Hz frame.
class ProfileTask : public WidgetBaseTask, public qor::IProfiler {
public:
    static constexpr int kMaxRecords = 64;
    static constexpr int kMaxOpen = 32;
    // 320 pixels per 1/60 s.
    static constexpr double kPixelsPerSecond = 19200.0;

    ProfileTask(AppGame* game, DebugManagerTask* owner);

    bool Begin(const char* name, uint32_t colour) override;
    bool End() override;
    void ResetFrame() override;
    // Called by the frame loop after the draw walk, not through the draw map.
    void Render() override;

    int GetRecordCount() const { return used_; }
    int GetOpenCount() const { return open_; }
    // An index past the table reads as an empty record.
    const ProfileRecord& GetRecord(int index) const;

private:
    ProfileRecord records_[kMaxRecords];
    ProfileRecord* openStack_[kMaxOpen] = {};
    int used_ = 0;
    int open_ = 0;
    qor::system::Stopwatch clock_;
};

// Where Render draws a record: from the widget's top-left (x, y), start and
// end along x, one 10-pixel row per depth, 8 pixels high.
qor::graphics::RectangleF ProfileBarRect(const ProfileRecord& record, float x, float y);

}  // namespace debug
