// A pool of worker threads that runs jobs: single jobs and parallel jobs over
// an index range split into batches, each optionally after another job.
//
// The pool never owns a job's data: the code that schedules a job keeps its
// buffers alive until the handle reports completion, then frees them itself
// (usually a routine that polls IsCompleted once per frame). Cancelling such
// a routine must still Complete() the job before freeing anything it writes.
#pragma once

#include "host/jobs/JobHandle.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Host {

class JobSystem {
public:
    // workerCount 0 runs every job on the thread that completes it.
    explicit JobSystem(int workerCount);
    // Runs what is still queued, then stops the workers.
    ~JobSystem();
    JobSystem(const JobSystem&) = delete;
    JobSystem& operator=(const JobSystem&) = delete;

    JobHandle Schedule(std::function<void()> job, const JobHandle& dependsOn = {});
    // Calls job(i) for every i in [0, count), in batches of batchSize indices
    // that may run on different workers.
    JobHandle ScheduleParallel(int count, int batchSize, std::function<void(int)> job, const JobHandle& dependsOn = {});

    // Runs the queued jobs on the calling thread; returns how many entries it
    // took. Lets a pool without workers make progress deterministically.
    int RunQueued();

    int WorkerCount() const { return static_cast<int>(_workers.size()); }

    // In lockstep a completion test waits for the job: work still runs on the
    // workers, but what a polling routine sees is the same in every run.
    // Headless runs use it, so that the same flags print the same summary.
    void SetLockstep(bool lockstep) { _lockstep.store(lockstep, std::memory_order_relaxed); }
    bool Lockstep() const { return _lockstep.load(std::memory_order_relaxed); }

private:
    friend struct JobsDetail::JobState;
    void Enqueue(const std::shared_ptr<JobsDetail::JobState>& state);
    void WorkerLoop();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<JobsDetail::JobState>> _queue;
    bool _stopping = false;
    std::atomic<bool> _lockstep{false};
    std::vector<std::thread> _workers;
};

} // namespace Host
