// Runs routines on the main thread. Every routine may have an owner, an id
// the scene hands out (a scene object's or behaviour's instance id):
// - the scheduler asks the owner query each routines step; an owner that is
//   Gone ends its routines, a Paused owner's routines are not resumed (their
//   waits keep their deadlines, so a wait that ran out while paused resumes
//   on the first step the owner is running again);
// - StopAll(owner) ends them at once (the scene calls it on destroy).
// Owner 0 means no owner: the routine runs until it ends or is stopped.
// Routines resume in start order; a routine started during the step is not
// resumed in that same step.
#pragma once

#include "host/tasks/Routine.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Host {

class Time;

using TaskOwnerId = int64_t;
constexpr TaskOwnerId kNoTaskOwner = 0;

enum class TaskOwnerState { Running, Paused, Gone };

class TaskScheduler {
public:
    using OwnerQuery = std::function<TaskOwnerState(TaskOwnerId)>;

    explicit TaskScheduler(const Time& time);
    ~TaskScheduler(); // ends every routine
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    void SetOwnerQuery(OwnerQuery query) { _ownerQuery = std::move(query); }
    // Tests: let an exception escaping a routine propagate out of Start/ResumeDue.
    void SetRethrow(bool rethrow) { _rethrow = rethrow; }

    // Runs the routine up to its first wait. An empty routine gives an invalid handle.
    RoutineHandle Start(Routine routine, TaskOwnerId owner = kNoTaskOwner, CancellationToken token = {});
    void Stop(RoutineHandle handle);
    void StopAll(TaskOwnerId owner);
    void StopEverything();

    bool IsRunning(RoutineHandle handle) const;
    // Routines started and not yet ended.
    int Count() const;
    int CountOwnedBy(TaskOwnerId owner) const;

    // The frame's routines step.
    void ResumeDue();

    const Time& GetTime() const { return _time; }

    // Internal, for the awaitables.
    void SetWait(Routine::Handle routine, RoutineWait wait);
    TaskOwnerId OwnerOf(Routine::Handle routine) const;
    CancellationToken TokenOf(Routine::Handle routine) const;

private:
    struct Slot {
        Routine::Handle coroutine;
        TaskOwnerId owner = kNoTaskOwner;
        CancellationToken token;
        uint32_t generation = 1;
        uint64_t order = 0;   // start sequence, resume order
        bool running = false; // inside resume() right now
        bool stopRequested = false;
        bool live = false;
    };

    bool Due(const Slot& slot) const;
    void ResumeSlot(uint32_t index);
    void Finish(uint32_t index);
    Slot* Find(RoutineHandle handle);
    const Slot* Find(RoutineHandle handle) const;

    const Time& _time;
    OwnerQuery _ownerQuery;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    std::vector<uint32_t> _active;   // live slot indexes in start order
    std::vector<uint32_t> _stepping; // ResumeDue's copy of _active, reused
    uint64_t _nextOrder = 1;
    bool _rethrow = false;
};

} // namespace Host
