/*
 * Drives coroutine routines through the scheduler by hand, one simulated frame at a time, and
 * checks when each goes on or ends. Start runs a routine up to its first wait; after that it moves
 * only when Frame advances the clock and calls ResumeDue. Most tests record progress in the shared
 * log, while others count loops or references. Owners, cancellation tokens, handles and exceptions
 * are the ways a routine can end early, and each has its own test.
 */
#include "host/tasks/TaskScheduler.h"

#include "host/log/Log.h"
#include "host/time/Time.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Host;

namespace {

// The scheduler is built from the clock, so time must be declared before tasks.
class TasksTest : public testing::Test {
protected:
    TasksTest() {
        tasks.SetOwnerQuery([this](TaskOwnerId owner) {
            auto it = owners.find(owner);
            // An owner missing from the map counts as gone, so a test ends an owner by erasing its
            // entry and must add one before starting a routine for it.
            return it == owners.end() ? TaskOwnerState::Gone : it->second;
        });
    }
    // One frame: the routines step comes after the frame has begun.
    void Frame(double delta = 0.1, float timeScale = 1.0f) {
        // The scale has to be set before BeginFrame, which works out the frame's scaled time, and
        // ResumeDue comes last so that waits see the new time.
        time.SetTimeScale(timeScale);
        time.BeginFrame(delta);
        tasks.ResumeDue();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    Time time;
    TaskScheduler tasks{time};
    std::map<TaskOwnerId, TaskOwnerState> owners;
    std::vector<std::string> log;
};

// The log is taken by reference and used after each wait, so it must outlive the routine.
Routine Steps(std::vector<std::string>& log) {
    log.push_back("start");
    co_await NextFrame{};
    log.push_back("next frame");
    co_await Frames{3};
    log.push_back("3 frames");
    co_await Seconds{0.25};
    log.push_back("0.25 s");
    co_await RealSeconds{0.25};
    log.push_back("0.25 real s");
}

} // namespace

TEST_F(TasksTest, EachWaitKindResumesWhenDue) {
    tasks.Start(Steps(log));
    EXPECT_EQ(log, std::vector<std::string>{"start"}); // eager up to the first wait
    Frame();
    EXPECT_EQ(log.back(), "next frame");
    Frames(2);
    EXPECT_EQ(log.back(), "next frame");
    Frame();
    EXPECT_EQ(log.back(), "3 frames");
    // Scaled: time scale 0 holds it; real time still runs.
    Frames(1);
    // One frame of 0.1 s has counted so far. These two add no scaled time, and the next two bring
    // it to 0.3 s, past the 0.25 s asked for.
    Frame(0.1, 0.0f);
    Frame(0.1, 0.0f);
    EXPECT_EQ(log.back(), "3 frames");
    Frame(0.1, 1.0f);
    Frame(0.1, 1.0f);
    EXPECT_EQ(log.back(), "0.25 s");
    // Scale 0 throughout: the real-time wait passes 0.25 s on the third frame of 0.1 s.
    Frame(0.1, 0.0f);
    Frame(0.1, 0.0f);
    EXPECT_EQ(log.back(), "0.25 s");
    Frame(0.1, 0.0f);
    EXPECT_EQ(log.back(), "0.25 real s");
    EXPECT_EQ(tasks.Count(), 0);
}

TEST_F(TasksTest, ConditionWaitsCheckOncePerFrameAndGoOnAtOnceWhenMet) {
    bool flag = false;
    int checks = 0;
    auto routine = [&]() -> Routine {
        // A condition already met does not suspend, so this line's log entry appears before Start
        // returns.
        co_await WaitUntil{[&] { return true; }};
        log.push_back("already true");
        co_await WaitUntil{[&] {
            ++checks;
            return flag;
        }};
        log.push_back("until");
        co_await WaitWhile{[&] { return flag; }};
        log.push_back("while");
    };
    tasks.Start(routine());
    EXPECT_EQ(log, std::vector<std::string>{"already true"});
    Frames(3);
    EXPECT_EQ(checks, 4); // once at the wait, once per frame
    flag = true;
    // The routine passes the first wait and reaches WaitWhile in the same step, where the flag is
    // still true and holds it until it is cleared.
    Frame();
    EXPECT_EQ(log.back(), "until");
    Frame();
    EXPECT_EQ(log.back(), "until");
    flag = false;
    Frame();
    EXPECT_EQ(log.back(), "while");
}

TEST_F(TasksTest, ZeroWaitsStillYieldAFrame) {
    int loops = 0;
    auto spin = [&]() -> Routine {
        for (;;) {
            ++loops;
            // If a wait of zero went straight on, this loop would never give control back to
            // Start. One pass at the start and one in each of three frames make 4.
            co_await Seconds{0.0};
        }
    };
    tasks.Start(spin());
    Frames(3);
    EXPECT_EQ(loops, 4);
}

TEST_F(TasksTest, OwnerGoneEndsRoutinesAndPausedHoldsThem) {
    owners[7] = TaskOwnerState::Running;
    auto ticker = [&]() -> Routine {
        for (;;) {
            log.push_back("tick");
            co_await NextFrame{};
        }
    };
    // The first tick is logged inside Start, so one frame later there are two. Pausing the owner
    // keeps the routine alive without ticks, and it carries on where it was once the owner runs
    // again.
    RoutineHandle handle = tasks.Start(ticker(), 7);
    Frame();
    EXPECT_EQ(log.size(), 2u);
    owners[7] = TaskOwnerState::Paused;
    Frames(3);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_TRUE(handle.IsRunning());
    owners[7] = TaskOwnerState::Running;
    Frame();
    EXPECT_EQ(log.size(), 3u);
    owners.erase(7);
    Frame();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(TasksTest, StopByHandleStopAllAndLocalsAreReleased) {
    auto shared = std::make_shared<int>(0);
    // The pointer is a parameter, so the coroutine frame holds its own copy. The use count then
    // shows when a frame is destroyed: 4 with three routines, 3 after one stop, 2 after StopAll
    // for owner 1.
    auto holder = [](std::shared_ptr<int> keep) -> Routine {
        for (;;) co_await NextFrame{};
    };
    owners[1] = owners[2] = TaskOwnerState::Running;
    RoutineHandle a = tasks.Start(holder(shared), 1);
    RoutineHandle b = tasks.Start(holder(shared), 1);
    RoutineHandle c = tasks.Start(holder(shared), 2);
    EXPECT_EQ(shared.use_count(), 4);
    a.Stop();
    EXPECT_FALSE(a.IsRunning());
    EXPECT_EQ(shared.use_count(), 3);
    tasks.StopAll(1);
    EXPECT_FALSE(b.IsRunning());
    EXPECT_TRUE(c.IsRunning());
    EXPECT_EQ(tasks.CountOwnedBy(2), 1);
    EXPECT_EQ(shared.use_count(), 2);
    // A stale handle whose slot was reused stays stopped.
    RoutineHandle d = tasks.Start(holder(shared), 2);
    // Stopping through the old handle again must not reach the routine started since.
    a.Stop();
    EXPECT_TRUE(d.IsRunning());
}

TEST_F(TasksTest, CancellationTokensEndAtTheNextWait) {
    CancellationSource source;
    auto work = [&](CancellationToken token) -> Routine {
        for (;;) {
            log.push_back("step");
            // The wait is shorter than a frame, so without the cancel every frame would add a
            // step.
            co_await Seconds{0.05, token};
        }
    };
    tasks.Start(work(source.Token()));
    Frame();
    EXPECT_EQ(log.size(), 2u);
    source.Cancel();
    source.Cancel(); // idempotent
    Frames(3);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(tasks.Count(), 0);

    // The routine's own token covers every wait; the default token never cancels.
    CancellationSource own;
    auto plain = [&]() -> Routine {
        for (;;) co_await NextFrame{};
    };
    // Here the token goes to Start instead of to a wait, and the routine's NextFrame knows nothing
    // of it.
    RoutineHandle h = tasks.Start(plain(), kNoTaskOwner, own.Token());
    own.Cancel();
    Frame();
    EXPECT_FALSE(h.IsRunning());
    EXPECT_FALSE(CancellationToken::None().IsCancellationRequested());
}

TEST_F(TasksTest, AwaitingOtherRoutinesAndChildren) {
    auto child = [&](int frames) -> Routine {
        // The namespace is spelled out because inside a test the fixture's own Frames method hides
        // the wait type.
        co_await Host::Frames{frames};
        log.push_back("child done");
    };
    auto parent = [&]() -> Routine {
        co_await child(2);
        log.push_back("after child");
        RoutineHandle other = tasks.Start(child(1));
        co_await other;
        log.push_back("after other");
    };
    tasks.Start(parent());
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"child done"}));
    Frame(); // the parent sees it ended on the next step
    EXPECT_EQ(log.back(), "after child");
    // The second child was started during the previous step. It finishes in the first of these
    // frames, and the parent notices in the second.
    Frames(2);
    EXPECT_EQ(log.back(), "after other");
}

TEST_F(TasksTest, ExceptionsEndTheRoutineAndAreLogged) {
    LogCapture capture;
    auto failing = [&]() -> Routine {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    };
    RoutineHandle handle = tasks.Start(failing());
    Frame();
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(capture.Contains("Routine failed: boom"));

    // With rethrow on, the exception leaves ResumeDue and so reaches the caller of Frame instead
    // of ending in the log alone.
    tasks.SetRethrow(true);
    tasks.Start(failing());
    EXPECT_THROW(Frame(), std::runtime_error);
}

TEST_F(TasksTest, StartedDuringTheStepWaitsForTheNextOne) {
    auto inner = [&]() -> Routine {
        co_await NextFrame{};
        log.push_back("inner");
    };
    auto outer = [&]() -> Routine {
        co_await NextFrame{};
        // Start runs inner up to its wait at once, in the middle of the step. The step must not
        // resume it as well, or "inner" would be logged a frame early.
        tasks.Start(inner());
        log.push_back("outer");
    };
    tasks.Start(outer());
    Frame();
    EXPECT_EQ(log, std::vector<std::string>{"outer"});
    Frame();
    EXPECT_EQ(log.back(), "inner");
}

TEST_F(TasksTest, StoppingItselfFromInside) {
    RoutineHandle self;
    auto routine = [&]() -> Routine {
        // This first wait lets Start return and fill in self; before that the handle is empty and
        // Stop would have no routine to act on.
        co_await NextFrame{};
        // Stop can't cut off code that is running, so the routine goes on to its next wait and is
        // ended there.
        self.Stop();
        log.push_back("went on to the wait");
        co_await NextFrame{};
        log.push_back("never");
    };
    self = tasks.Start(routine());
    Frames(3);
    EXPECT_EQ(log, std::vector<std::string>{"went on to the wait"});
    EXPECT_EQ(tasks.Count(), 0);
}
