// Handle of a job scheduled on a JobSystem: completion test, blocking
// completion, and the error the job raised. Copies share one job. A default
// handle stands for no job and counts as completed.
#pragma once

#include <exception>
#include <memory>

namespace Host {

namespace JobsDetail {
struct JobState;
}

class JobHandle {
public:
    JobHandle() = default;

    bool IsValid() const { return _state != nullptr; }
    // True once every part of the job has run (also when it threw). On a pool
    // in lockstep it first completes the job, so the answer never depends on
    // how fast the workers were.
    bool IsCompleted() const;
    // Blocks until the job has run. A job that has not started yet is run on
    // the calling thread, so this also works on a pool without workers.
    void Complete() const;
    // The first error a completed job raised, or null.
    std::exception_ptr Error() const;

private:
    friend class JobSystem;
    explicit JobHandle(std::shared_ptr<JobsDetail::JobState> state) : _state(std::move(state)) {}
    std::shared_ptr<JobsDetail::JobState> _state;
};

} // namespace Host
