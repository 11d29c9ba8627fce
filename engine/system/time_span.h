/*
 * Defines a duration as a plain 64-bit tick count that is cheap to copy and compare. The
 * arithmetic works on the raw counts without a range check, so callers must keep results within 64
 * bits. The getters return parts of the span, not totals.
 */
#pragma once
#include <compare>
#include <cstdint>

namespace qor {

// A signed count of 100-ns ticks.
struct TimeSpan {
    static constexpr int64_t kTicksPerMillisecond = 10'000;
    static constexpr int64_t kTicksPerSecond = 10'000'000;
    static constexpr int64_t kTicksPerMinute = 600'000'000;
    static constexpr int64_t kTicksPerHour = 36'000'000'000;
    static constexpr int64_t kTicksPerDay = 864'000'000'000;

    int64_t ticks = 0;

    constexpr TimeSpan() = default;
    // Explicit, so that a bare number is not taken for a tick count by accident.
    constexpr explicit TimeSpan(int64_t t) : ticks(t) {}

    int64_t GetDays() const;
    int64_t GetHours() const;
    int64_t GetMinutes() const;
    // 90 seconds give 30 here and 1 from GetMinutes.
    int64_t GetSeconds() const;
    int64_t GetMilliseconds() const;

    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks + b.ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks - b.ticks); }
    TimeSpan& operator+=(TimeSpan o) {
        ticks += o.ticks;
        return *this;
    }
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
};

// 10,000,000 x s in extended precision, truncated toward zero (1/60 gives 166,666).
TimeSpan TimeSpanFromSeconds(float seconds);
// 10,000 x ms, truncated toward zero.
TimeSpan TimeSpanFromMilliseconds(float milliseconds);
float TimeSpanToSeconds(TimeSpan span);

}  // namespace qor
