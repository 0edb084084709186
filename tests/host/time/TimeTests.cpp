#include "host/time/Time.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

using Host::Time;

namespace {
int StepsFor(Time& time, double delta) {
    time.BeginFrame(delta);
    int steps = 0;
    while (time.NextFixedStep()) ++steps;
    return steps;
}
} // namespace

TEST(Time, ScaledRealAndClampedDeltas) {
    Time time;
    time.SetTimeScale(0.5f);
    time.BeginFrame(0.1);
    EXPECT_FLOAT_EQ(time.DeltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 0.1f);
    time.BeginFrame(5.0); // a long stall is clamped
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), Time::kDefaultMaximumDeltaTime);
    EXPECT_EQ(time.FrameCount(), 2);
    EXPECT_NEAR(time.RealTimeSinceStart(), 0.1 + Time::kDefaultMaximumDeltaTime, 1e-6);
    EXPECT_NEAR(time.TimeSinceStart(), 0.05 + Time::kDefaultMaximumDeltaTime * 0.5, 1e-6);

    time.SetTimeScale(0.0f);
    time.BeginFrame(0.1);
    EXPECT_EQ(time.DeltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(time.UnscaledDeltaTime(), 0.1f);

    time.BeginFrame(-1.0); // a clock going back counts as no time
    EXPECT_EQ(time.UnscaledDeltaTime(), 0.0f);
}

TEST(Time, FixedStepsPerFrameFollowScaledTime) {
    Time time; // 0.02 s steps
    EXPECT_EQ(StepsFor(time, 0.05), 2);
    EXPECT_EQ(StepsFor(time, 0.01), 1); // the 0.01 left over plus 0.01
    EXPECT_EQ(StepsFor(time, 0.005), 0);
    time.SetFixedDeltaTime(0.01f); // changed at run time
    EXPECT_EQ(StepsFor(time, 0.0351), 4);

    time.SetTimeScale(0.0f);
    EXPECT_EQ(StepsFor(time, 0.1), 0);

    // Inside a step the step's values are read.
    Time stepped;
    stepped.BeginFrame(0.05);
    ASSERT_TRUE(stepped.NextFixedStep());
    EXPECT_TRUE(stepped.InFixedStep());
    EXPECT_FLOAT_EQ(stepped.DeltaTime(), 0.02f);
    EXPECT_NEAR(stepped.TimeSinceStart(), 0.02, 1e-9);
    ASSERT_TRUE(stepped.NextFixedStep());
    EXPECT_NEAR(stepped.TimeSinceStart(), 0.04, 1e-9);
    EXPECT_FALSE(stepped.NextFixedStep());
    EXPECT_FALSE(stepped.InFixedStep());
    EXPECT_NEAR(stepped.TimeSinceStart(), 0.05, 1e-9);
    EXPECT_FLOAT_EQ(stepped.DeltaTime(), 0.05f);
}

TEST(Time, StepsPerFrameAreCapped) {
    Time time;
    time.SetMaximumDeltaTime(10.0f);
    EXPECT_EQ(StepsFor(time, 5.0), Time::kMaxFixedStepsPerFrame);
    EXPECT_EQ(StepsFor(time, 0.0), 0); // the backlog is dropped, not spiralled into
}

TEST(Time, BadSettingsAreRefusedAndLogged) {
    Host::LogCapture log;
    Time time;
    time.SetTimeScale(-1.0f);
    time.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
    time.SetFixedDeltaTime(0.0f);
    time.SetMaximumDeltaTime(-1.0f);
    EXPECT_EQ(time.TimeScale(), 1.0f);
    EXPECT_EQ(time.FixedDeltaTime(), Time::kDefaultFixedDeltaTime);
    EXPECT_EQ(time.MaximumDeltaTime(), Time::kDefaultMaximumDeltaTime);
    EXPECT_EQ(log.Count(Host::LogLevel::Warning), 4);
}

// The wall clock is the system's unless a test or tool pins it, and goes
// back to the system's when the pin is cleared.
TEST(Time, WallClockFollowsTheSystemUnlessPinned) {
    Time time;
    const auto before = std::chrono::system_clock::now();
    const auto unpinned = time.UtcNow();
    EXPECT_GE(unpinned, before);
    EXPECT_LE(unpinned, std::chrono::system_clock::now());

    const auto pinned = std::chrono::system_clock::time_point(std::chrono::seconds(1000));
    time.SetWallClock([pinned] { return pinned; });
    EXPECT_EQ(time.UtcNow(), pinned);
    time.BeginFrame(0.3); // frames do not move a pinned wall clock
    EXPECT_EQ(time.UtcNow(), pinned);

    time.SetWallClock(nullptr);
    const auto released = std::chrono::system_clock::now();
    EXPECT_GE(time.UtcNow(), released);
}
