// Internal: the shared state of one job. Not for use outside host/jobs.
#pragma once

#include "host/jobs/JobHandle.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Host {
class JobSystem;
}

namespace Host::JobsDetail {

struct JobState {
    std::function<void(int)> body;
    int count = 1;
    int batchSize = 1;
    int batchCount = 1;
    std::atomic<int> nextBatch{0};
    std::atomic<int> remainingBatches{1};
    std::atomic<bool> done{false};
    JobHandle dependency;
    JobSystem* owner = nullptr;

    std::mutex mutex;
    std::condition_variable finished;
    std::exception_ptr error;
    std::vector<std::shared_ptr<JobState>> continuations;

    // Runs batches until none is left; the thread that runs the last one
    // marks the job done and releases the jobs waiting on it.
    void RunBatches();
};

} // namespace Host::JobsDetail
