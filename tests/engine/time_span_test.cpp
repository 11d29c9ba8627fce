/*
 * Checks conversions between spans and floats, the split into components and saturation, on a tick
 * of 100 ns, 10,000,000 to the second.
 */
#include <gtest/gtest.h>

#include "engine/system/time_span.h"

namespace {

TEST(TimeSpan, SecondsConversionTruncatesTowardZero) {
    // clang-format off
    struct Case {
        // As a float, 1/60 is about 0.01666666754, or 166,666.675 ticks: rounding would give
        // 166,667, and flooring would give -166,667 for the negative case.
        float seconds;
        int64_t ticks;
    } cases[] = {
        {1.0f / 60.0f, 166'666},  // the game's fixed step, not 166,667
        {0.0166666675f, 166'666},
        {1.0f, 10'000'000},
        {0.0f, 0},
        {-1.0f / 60.0f, -166'666},
    };
    for (const auto& c : cases) EXPECT_EQ(qor::TimeSpanFromSeconds(c.seconds).ticks, c.ticks) << c.seconds;
}
// clang-format on

TEST(TimeSpan, MillisecondsAndBack) {
    EXPECT_EQ(qor::TimeSpanFromMilliseconds(10.0f).ticks, 100'000);
    EXPECT_EQ(qor::TimeSpanFromMilliseconds(0.5f).ticks, 5'000);
    EXPECT_FLOAT_EQ(qor::TimeSpanToSeconds(qor::TimeSpan(166'666)), 0.0166666f);
    // Stricter than the check above, which allows 4 units in the last place.
    EXPECT_EQ(qor::TimeSpanToSeconds(qor::TimeSpan(166'666)), static_cast<float>(166'666 / 10'000'000.0));
}

TEST(TimeSpan, ComponentsOfAMixedSpan) {
    // 1 day, 2 h, 3 min, 4 s, 567 ms and some ticks.
    qor::TimeSpan t(qor::TimeSpan::kTicksPerDay + 2 * qor::TimeSpan::kTicksPerHour +
                    3 * qor::TimeSpan::kTicksPerMinute + 4 * qor::TimeSpan::kTicksPerSecond +
                    567 * qor::TimeSpan::kTicksPerMillisecond + 89);
    EXPECT_EQ(t.GetDays(), 1);
    EXPECT_EQ(t.GetHours(), 2);
    EXPECT_EQ(t.GetMinutes(), 3);
    EXPECT_EQ(t.GetSeconds(), 4);
    EXPECT_EQ(t.GetMilliseconds(), 567);
    // Components of a negative span carry its sign and truncate toward zero; flooring would give
    // -2 hours.
    qor::TimeSpan negative(-(qor::TimeSpan::kTicksPerHour + 5 * qor::TimeSpan::kTicksPerMillisecond));
    EXPECT_EQ(negative.GetHours(), -1);
    EXPECT_EQ(negative.GetMilliseconds(), -5);
}

TEST(TimeSpan, HugeSecondsSaturateInsteadOfOverflowing) {
    // Far outside 64 bits, where a plain cast from floating point is undefined.
    EXPECT_EQ(qor::TimeSpanFromSeconds(1e30f).ticks, INT64_MAX);
    EXPECT_EQ(qor::TimeSpanFromSeconds(-1e30f).ticks, INT64_MIN);
}

}  // namespace
