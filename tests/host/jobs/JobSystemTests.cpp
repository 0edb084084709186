/*
 * Tests the job system: jobs are scheduled on worker threads, optionally after another job's
 * handle, and the handle is then completed, polled or asked for its error. Completing a handle
 * also finishes what it depends on, so the tests wait for the last job of a chain and then read
 * shared data without a lock. With zero workers the calling thread runs the jobs itself.
 */
#include "host/jobs/JobSystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Host;

TEST(JobSystem, ChainedJobsRunInOrder) {
    JobSystem jobs(4);
    std::vector<int> order;
    std::mutex mutex;
    JobHandle last;
    // Each job depends on the one before; the first gets an empty handle, which means no
    // dependency. The index is captured by value because the loop moves on before the job runs.
    for (int i = 0; i < 200; ++i)
        last = jobs.Schedule(
            [&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
            },
            last);
    last.Complete();
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST(JobSystem, ParallelJobVisitsEveryIndexOnce) {
    JobSystem jobs(3);
    std::vector<std::atomic<int>> hits(1000);
    // 1000 is 142 x 7 + 6, so a split into sevens leaves a short last group. The counters are
    // atomic, so an index visited twice shows as 2.
    JobHandle handle = jobs.ScheduleParallel(1000, 7, [&](int i) { hits[i]++; });
    handle.Complete();
    EXPECT_TRUE(handle.IsCompleted());
    for (auto& h : hits) EXPECT_EQ(h.load(), 1);
}

TEST(JobSystem, PollingSeesCompletionWithoutBlocking) {
    JobSystem jobs(1);
    std::atomic<bool> release{false};
    JobHandle handle = jobs.Schedule([&] {
        while (!release) std::this_thread::yield();
    });
    // The job cannot end before release is set, so false is certain here. A poll that waited for
    // the job would hang.
    EXPECT_FALSE(handle.IsCompleted());
    release = true;
    // Gives the worker at least a second (10000 x 100 microseconds) before the test fails.
    for (int i = 0; i < 10000 && !handle.IsCompleted(); ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    EXPECT_TRUE(handle.IsCompleted());
    EXPECT_TRUE(JobHandle().IsCompleted()); // no job
}

TEST(JobSystem, WithoutWorkersJobsRunWhenCompletedOrPumped) {
    JobSystem jobs(0);
    int value = 0;
    // The digits record the order: first then second gives 12, the reverse would give 21.
    JobHandle first = jobs.Schedule([&] { value = value * 10 + 1; });
    JobHandle second = jobs.Schedule([&] { value = value * 10 + 2; }, first);
    EXPECT_FALSE(first.IsCompleted());
    second.Complete(); // runs its dependency first, on this thread
    EXPECT_EQ(value, 12);
    JobHandle third = jobs.Schedule([&] { value = 3; });
    jobs.RunQueued();
    EXPECT_TRUE(third.IsCompleted());
    EXPECT_EQ(value, 3);
}

TEST(JobSystem, ErrorsAreKeptOnTheHandleAndDependentsStillRun) {
    JobSystem jobs(2);
    bool ran = false;
    JobHandle failing = jobs.Schedule([] { throw std::runtime_error("bad cells"); });
    JobHandle after = jobs.Schedule([&] { ran = true; }, failing);
    // Waiting for the dependent job does not throw, and the error stays with the job that failed
    // instead of passing down the chain.
    after.Complete();
    ASSERT_TRUE(failing.Error());
    EXPECT_THROW(std::rethrow_exception(failing.Error()), std::runtime_error);
    EXPECT_FALSE(after.Error());
    EXPECT_TRUE(ran);
}

TEST(JobSystem, ShutdownFinishesQueuedJobs) {
    std::atomic<int> done{0};
    {
        JobSystem jobs(2);
        // The handles are dropped, so the destructor at the end of this block is what waits for
        // the 50 jobs. The counter lives outside the block because jobs still write to it then.
        for (int i = 0; i < 50; ++i) jobs.Schedule([&] { done++; });
    }
    EXPECT_EQ(done.load(), 50);
}

// Headless runs poll jobs once a frame; in lockstep the first poll already
// sees a job done, however slow the workers are, so runs replay exactly.
TEST(JobSystem, InLockstepTheFirstPollSeesTheJobAndItsDependencyDone) {
    JobSystem jobs(2);
    jobs.SetLockstep(true);
    std::atomic<int> ran{0};
    JobHandle slow = jobs.Schedule([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ++ran;
    });
    JobHandle after = jobs.Schedule([&] { ++ran; }, slow);
    // The dependent job is asked first, so this one poll has to wait through the 50 ms sleep as
    // well.
    EXPECT_TRUE(after.IsCompleted());
    EXPECT_EQ(ran.load(), 2);
    EXPECT_TRUE(slow.IsCompleted());
    EXPECT_EQ(after.Error(), nullptr);
}
