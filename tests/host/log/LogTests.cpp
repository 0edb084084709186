/*
 * Tests that LogCapture takes over the log sink for its lifetime and then puts the former one
 * back, and that debug messages pass once the minimum level allows them.
 */
#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Host;

TEST(Log, CaptureSeesMessagesAndRestoresPreviousSink) {
    std::string outer;
    auto previous = Log::SetSink([&](LogLevel, std::string_view m) { outer.append(m); });
    {
        LogCapture capture;
        Log::Error("Cant find window X");
        Log::Info("hello");
        EXPECT_TRUE(capture.Contains("Cant find window X"));
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
        EXPECT_EQ(capture.Count(LogLevel::Info), 1);
    }
    Log::Info("after");
    // The two captured messages are absent here, so the capture replaced this sink instead of
    // adding to it.
    EXPECT_EQ(outer, "after");
    // The sink writes to a local string, so it must be removed before that string goes away.
    Log::SetSink(std::move(previous));
}

TEST(Log, DebugMessagesOnlyWhenAskedFor) {
    LogCapture capture;
    Log::Debug("hidden");
    EXPECT_EQ(capture.Count(LogLevel::Debug), 0);
    Log::SetMinLevel(LogLevel::Debug);
    Log::Debug("shown");
    // The level outlives this test, so it is put back for the ones that follow.
    Log::SetMinLevel(LogLevel::Info);
    EXPECT_EQ(capture.Count(LogLevel::Debug), 1);
    EXPECT_TRUE(capture.Contains("shown"));
    EXPECT_FALSE(capture.Contains("hidden"));
}
