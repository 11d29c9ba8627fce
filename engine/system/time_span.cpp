/*
 * Converts float durations to and from ticks and splits a span into its day, hour, minute, second
 * and millisecond parts. Each getter takes off the larger units and divides what is left,
 * truncating toward zero, so a negative span gives parts that are negative or zero.
 */
#include "engine/system/time_span.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {
// Truncates toward zero; values outside the 64-bit range saturate instead of
// being undefined.
int64_t TruncateTicks(long double v) {
    // NaN fails both range tests below and would reach the cast.
    if (std::isnan(v)) return 0;
    constexpr long double kMax = 9.2233720368547758e18L;
    if (v >= kMax) return std::numeric_limits<int64_t>::max();
    if (v <= -kMax) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}
}  // namespace

TimeSpan TimeSpanFromSeconds(float seconds) {
    return TimeSpan(TruncateTicks(static_cast<long double>(seconds) * 10000000.0L));
}

TimeSpan TimeSpanFromMilliseconds(float milliseconds) {
    return TimeSpan(TruncateTicks(static_cast<long double>(milliseconds) * 10000.0L));
}

float TimeSpanToSeconds(TimeSpan span) { return static_cast<float>(static_cast<double>(span.ticks) / 10000000.0); }

int64_t TimeSpan::GetDays() const { return ticks / kTicksPerDay; }

int64_t TimeSpan::GetHours() const { return (ticks - GetDays() * kTicksPerDay) / kTicksPerHour; }

int64_t TimeSpan::GetMinutes() const {
    return (ticks - (GetDays() * 24 + GetHours()) * kTicksPerHour) / kTicksPerMinute;
}

int64_t TimeSpan::GetSeconds() const {
    return (ticks - ((GetDays() * 24 + GetHours()) * 60 + GetMinutes()) * kTicksPerMinute) / kTicksPerSecond;
}

// 900,615,000,000 ticks are 1 day, 1 h, 1 min, 1 s and 500 ms: 90,061 whole seconds come off, and
// 5,000,000 / 10,000 is left.
int64_t TimeSpan::GetMilliseconds() const {
    return (ticks - (((GetDays() * 24 + GetHours()) * 60 + GetMinutes()) * 60 + GetSeconds()) * kTicksPerSecond) /
           kTicksPerMillisecond;
}

}  // namespace qor
