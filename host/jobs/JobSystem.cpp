/*
 * Runs jobs as batches claimed from a shared atomic counter, so workers, a completing caller and
 * RunQueued can all work on one job. A new job is queued at once, or parked in its dependency's
 * continuations and queued by the thread that finishes that dependency. The queue holds shared
 * references to job state, and an entry that finds no batch left does nothing.
 */
#include "host/jobs/JobSystem.h"

#include "host/jobs/JobState.h"

#include <algorithm>

namespace Host {
namespace JobsDetail {

// With count 10 and batchSize 4 the batches cover 0-3, 4-7 and 8-9. A throw skips the rest of its
// own batch only; the other batches still run and the job still finishes.
void JobState::RunBatches() {
    for (;;) {
        int batch = nextBatch.fetch_add(1, std::memory_order_relaxed);
        if (batch >= batchCount) return;
        int begin = batch * batchSize;
        int end = std::min(count, begin + batchSize);
        try {
            for (int i = begin; i < end; ++i) body(i);
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error) error = std::current_exception();
        }
        // fetch_sub returns the old value, so 1 means this thread finished the last batch. Other
        // threads may still be running theirs until then.
        if (remainingBatches.fetch_sub(1, std::memory_order_acq_rel) != 1) continue;
        std::vector<std::shared_ptr<JobState>> released;
        {
            // done changes and the list is taken under one lock, so a dependent being scheduled
            // either gets into the list or sees done. It also keeps Complete from missing the
            // notification.
            std::lock_guard lock(mutex);
            done.store(true, std::memory_order_release);
            released.swap(continuations);
            body = nullptr;  // drop captures as soon as the job is over
            dependency = {}; // and the chain of earlier jobs
        }
        finished.notify_all();
        for (auto& next : released) next->owner->Enqueue(next);
        return;
    }
}

} // namespace JobsDetail

bool JobHandle::IsCompleted() const {
    if (!_state || _state->done.load(std::memory_order_acquire)) return true;
    if (!_state->owner || !_state->owner->Lockstep()) return false;
    Complete();
    return true;
}

void JobHandle::Complete() const {
    if (!_state || _state->done.load(std::memory_order_acquire)) return;
    // The copy is made under the lock because the finishing thread clears this field.
    JobHandle dependency;
    {
        std::lock_guard lock(_state->mutex);
        dependency = _state->dependency;
    }
    // The dependency must finish first, since the next line runs batches without going through the
    // queue.
    dependency.Complete();
    _state->RunBatches();
    // Batches claimed by other threads may still be running.
    std::unique_lock lock(_state->mutex);
    _state->finished.wait(lock, [&] { return _state->done.load(std::memory_order_acquire); });
}

std::exception_ptr JobHandle::Error() const {
    if (!_state || !IsCompleted()) return nullptr;
    std::lock_guard lock(_state->mutex);
    return _state->error;
}

JobSystem::JobSystem(int workerCount) {
    for (int i = 0; i < workerCount; ++i) _workers.emplace_back([this] { WorkerLoop(); });
}

// Setting the flag under the lock keeps a worker from checking it, missing the notification and
// sleeping on.
JobSystem::~JobSystem() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& worker : _workers) worker.join();
    // Without workers, or for jobs released while the workers stopped.
    RunQueued();
}

int JobSystem::RunQueued() {
    int ran = 0;
    for (;;) {
        std::shared_ptr<JobsDetail::JobState> state;
        {
            std::lock_guard lock(_mutex);
            if (_queue.empty()) return ran;
            state = std::move(_queue.front());
            _queue.pop_front();
        }
        state->RunBatches();
        ++ran;
    }
}

JobHandle JobSystem::Schedule(std::function<void()> job, const JobHandle& dependsOn) {
    return ScheduleParallel(
        1, 1, [job = std::move(job)](int) { job(); }, dependsOn);
}

JobHandle JobSystem::ScheduleParallel(int count, int batchSize, std::function<void(int)> job,
                                      const JobHandle& dependsOn) {
    auto state = std::make_shared<JobsDetail::JobState>();
    state->owner = this;
    state->body = std::move(job);
    state->count = std::max(count, 0);
    state->batchSize = std::max(batchSize, 1);
    // Rounds up, and gives an empty range one batch that calls nothing, so the job can still
    // finish and release its dependents.
    state->batchCount = std::max(1, (state->count + state->batchSize - 1) / state->batchSize);
    state->remainingBatches.store(state->batchCount);
    JobHandle handle(state);

    // Set before the job can be released: nothing else sees the state yet.
    state->dependency = dependsOn;
    bool waiting = false;
    if (dependsOn._state && !dependsOn.IsCompleted()) {
        // The dependency may have finished since the test above, so done is read again under its
        // lock.
        std::lock_guard lock(dependsOn._state->mutex);
        if (!dependsOn._state->done.load(std::memory_order_acquire)) {
            dependsOn._state->continuations.push_back(state);
            waiting = true;
        }
    }
    if (!waiting) Enqueue(state);
    return handle;
}

void JobSystem::Enqueue(const std::shared_ptr<JobsDetail::JobState>& state) {
    // One entry per thread that could help: 100 batches on 4 workers queue 4 entries, 3 batches on
    // 8 workers queue 3.
    int copies = std::min(state->batchCount, std::max(1, WorkerCount()));
    {
        std::lock_guard lock(_mutex);
        for (int i = 0; i < copies; ++i) _queue.push_back(state);
    }
    if (copies == 1)
        _wake.notify_one();
    else
        _wake.notify_all();
}

void JobSystem::WorkerLoop() {
    for (;;) {
        std::shared_ptr<JobsDetail::JobState> state;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
            // Empty here implies stopping, so workers drain the queue before they exit.
            if (_queue.empty()) return;
            state = std::move(_queue.front());
            _queue.pop_front();
        }
        state->RunBatches();
    }
}

} // namespace Host
