/*
 * Tests ScriptedOmbrix, a kit whose ad answers are queued by placement. A show call takes the next
 * answer for its placement, or the default answer when none is left, and the answer decides the
 * return value and when the callback comes. Delays are counted in Tick calls, not in seconds, and
 * ad calls are recorded for later checks.
 */
#include "host/kit/ScriptedOmbrix.h"

#include <gtest/gtest.h>

namespace {

using Host::AdOutcome;
using Host::ScriptedOmbrix;

TEST(ScriptedOmbrix, AnswersPerPlacementInQueueOrder) {
    struct Case {
        const char* name;
        ScriptedOmbrix::Answer answer;
        bool returns;
        int callsInside;   // callbacks by the end of the show call
        int callsAfterTwo; // callbacks after two more frames
        bool earned;
    };
    // An answer holds availability, outcome, when to close, the number of frames and what the show
    // call returns. NeverCloses wins over Close::Inside in the fourth row. The last row separates
    // the callback from the return value: the callback runs once, yet the call says false.
    const Case cases[] = {
        {"closes inside", {true, AdOutcome::Completed, ScriptedOmbrix::Close::Inside, 0}, true, 1, 1, true},
        {"skipped after a frame", {true, AdOutcome::Skipped, ScriptedOmbrix::Close::AfterFrames, 1}, true, 0, 1, false},
        {"after three frames", {true, AdOutcome::Completed, ScriptedOmbrix::Close::AfterFrames, 3}, true, 0, 0, true},
        {"never closes", {true, AdOutcome::NeverCloses, ScriptedOmbrix::Close::Inside, 0}, true, 0, 0, true},
        {"refused", {true, AdOutcome::Refused}, false, 0, 0, true},
        {"unavailable", {false, AdOutcome::Completed}, false, 0, 0, true},
        {"calls back, then says false",
         {true, AdOutcome::Completed, ScriptedOmbrix::Close::Inside, 0, false},
         false,
         1,
         1,
         true},
    };
    for (const Case& c : cases) {
        ScriptedOmbrix kit;
        kit.QueueAnswer("ad_rewarded_resurrect", c.answer);
        int calls = 0;
        bool earned = true;
        EXPECT_EQ(kit.ShowRewarded("ad_rewarded_resurrect", [&](bool e) { ++calls, earned = e; }), c.returns) << c.name;
        EXPECT_EQ(calls, c.callsInside) << c.name;
        // Zero seconds pass, yet the frame count goes on: an answer of one frame has called back
        // after these two ticks, one of three frames has not.
        kit.Tick(0.0);
        kit.Tick(0.0);
        EXPECT_EQ(calls, c.callsAfterTwo) << c.name;
        // Without a callback earned still has its starting value, so the column means nothing for
        // those rows.
        if (calls) {
            EXPECT_EQ(earned, c.earned) << c.name;
        }
    }
}

TEST(ScriptedOmbrix, RecordsAdCallsAndFallsBackToTheDefaultAnswer) {
    ScriptedOmbrix kit;
    kit.QueueAnswer("ad_interstitial_quest_done", {.available = false});
    // Asking for availability looks at the queued answer without using it up: the show call below
    // still gets it.
    EXPECT_FALSE(kit.IsInterstitialAvailable("ad_interstitial_quest_done"));
    EXPECT_FALSE(kit.ShowInterstitial("ad_interstitial_quest_done", {}));
    // The queue is used up: the default answer (shown, closes inside) follows.
    int closed = 0;
    EXPECT_TRUE(kit.ShowInterstitial("ad_interstitial_quest_done", [&] { ++closed; }));
    EXPECT_EQ(closed, 1);
    kit.DefaultAnswer().close = ScriptedOmbrix::Close::Never;
    EXPECT_TRUE(kit.ShowInterstitial(nullptr, [&] { ++closed; }));
    EXPECT_TRUE(kit.IsAdShowing());
    kit.ShowBanner();
    EXPECT_TRUE(kit.IsBannerVisible());

    // One availability query, three show calls and the banner. The refused show call is recorded
    // and counted too.
    ASSERT_EQ(kit.AdCalls().size(), 5u);
    EXPECT_EQ(kit.AdCalls()[3].kind, "show_interstitial");
    EXPECT_EQ(kit.AdCalls()[3].placement, ""); // a null placement reads as ""
    EXPECT_EQ(kit.CountAdCalls("show_interstitial"), 3);
}

} // namespace
