/*
 * Times nested sections of a frame and draws them as bars. Begin fills the next record and pushes
 * its address on a stack of open sections; End pops the innermost and stamps its end. Both read a
 * clock that ResetFrame restarts, so times count from that reset. Because the stack points into
 * the record array, ResetFrame clears the two together.
 */
#include "debug/profile_task.h"

#include <cstring>

#include "app/app_game.h"
#include "debug/debug_manager_task.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"

namespace debug {

namespace {

// A section of 1 ms becomes 19.2 pixels.
float PixelsFor(qor::TimeSpan t) {
    return static_cast<float>(static_cast<double>(t.ticks) * ProfileTask::kPixelsPerSecond /
                              static_cast<double>(qor::TimeSpan::kTicksPerSecond));
}

constexpr uint32_t WithAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha << 24); }

}  // namespace

// A record at depth 2 running from 1 ms to 3 ms gives a bar at x + 19.2, y + 20, 38.4 pixels wide.
qor::graphics::RectangleF ProfileBarRect(const ProfileRecord& record, float x, float y) {
    const float x0 = x + PixelsFor(record.start), x1 = x + PixelsFor(record.end);
    return {x0, y + static_cast<float>(record.depth) * 10.0f, x1 - x0, 8.0f};
}

ProfileTask::ProfileTask(AppGame* game, DebugManagerTask* owner) : WidgetBaseTask("ProfileTask", game, owner) {}

const ProfileRecord& ProfileTask::GetRecord(int index) const {
    static const ProfileRecord kEmpty;
    return index >= 0 && index < kMaxRecords ? records_[index] : kEmpty;
}

bool ProfileTask::Begin(const char* name, uint32_t colour) {
    // A refused Begin pushes nothing, so its caller must not call End: that would close the
    // enclosing section.
    if (used_ >= kMaxRecords || open_ >= kMaxOpen) return false;
    ProfileRecord& r = records_[used_++];
    if (name) {
        // strncpy writes no terminator when the name has 31 characters or more, hence the explicit
        // one after it.
        std::strncpy(r.name, name, sizeof r.name - 1);
        r.name[sizeof r.name - 1] = '\0';
    } else {
        r.name[0] = '\0';
    }
    r.colour = colour;
    r.depth = open_;
    r.start = clock_.GetElapsed();
    r.end = qor::TimeSpan();
    openStack_[open_++] = &r;
    return true;
}

bool ProfileTask::End() {
    if (open_ < 1) return false;
    ProfileRecord* r = openStack_[--open_];
    openStack_[open_] = nullptr;
    r->end = clock_.GetElapsed();
    return true;
}

void ProfileTask::ResetFrame() {
    // Closing what is open would only stamp records cleared here anyway;
    // those past `used` were never filled since the last reset.
    for (int i = 0; i < used_; ++i) records_[i] = ProfileRecord{};
    for (int i = 0; i < open_; ++i) openStack_[i] = nullptr;
    used_ = 0;
    open_ = 0;
    clock_.Restart();
}

void ProfileTask::Render() {
    if (!IsDrawEnabled() || !IsLayerShown()) return;
    // A section still open has an end of 0, which would give its bar a negative width.
    while (End()) {}
    auto font = GetFont();
    auto white = GetWhiteTexture();
    qor::graphics::SpriteBatch* batch = GetAppGame() ? GetAppGame()->GetSpriteBatch() : nullptr;
    if (!font || !white || !batch) return;

    const qor::graphics::Vector2 p = GetPosition();
    int deepest = 0;
    batch->Begin();
    for (int i = 0; i < used_; ++i) {
        const ProfileRecord& r = records_[i];
        batch->DrawRect(white.get(), ProfileBarRect(r, p.x, p.y), WithAlpha(r.colour, 192));
        if (r.depth > deepest) deepest = r.depth;
    }
    const float tickHeight = static_cast<float>(deepest + 1) * 10.0f;
    // Eleven ticks 32 pixels apart cover the 320 pixels of one 60 Hz frame, so neighbours are
    // 1/600 s apart.
    for (int i = 0; i <= 10; ++i)
        batch->DrawRect(white.get(), {p.x + 32.0f * static_cast<float>(i), p.y, 1.0f, tickHeight},
                        WithAlpha(0xFFFFFFFFu, 128));
    batch->End();
}

}  // namespace debug
