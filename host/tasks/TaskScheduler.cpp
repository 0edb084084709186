/*
 * Keeps started coroutines in reusable slots and resumes them as their waits fall due. Start
 * stores a routine and runs it to its first wait; an awaitable then leaves a RoutineWait in the
 * coroutine's promise, which ResumeDue tests on later steps through Due before ResumeSlot
 * continues the routine. Finish releases a slot and destroys its frame. User code runs inside
 * resume, predicates and destructors and may call back into the scheduler, so loops walk copies of
 * `_active` and slots are looked up again afterwards.
 */
#include "host/tasks/TaskScheduler.h"

#include "host/log/Log.h"
#include "host/time/Time.h"

#include <algorithm>
#include <stdexcept>

namespace Host {

// ---- Routine ----

Routine& Routine::operator=(Routine&& other) noexcept {
    // Without this test a self-move would destroy the frame it is about to keep. The exchange
    // empties `other`, so one Routine at a time destroys the frame.
    if (this != &other) {
        if (_handle) _handle.destroy();
        _handle = std::exchange(other._handle, {});
    }
    return *this;
}

Routine::~Routine() {
    if (_handle) _handle.destroy();
}

Routine::ChildAwaiter Routine::operator co_await() && { return ChildAwaiter{std::move(*this), {}}; }

// ---- RoutineHandle ----

bool RoutineHandle::IsRunning() const { return _scheduler && _scheduler->IsRunning(*this); }

void RoutineHandle::Stop() const {
    if (_scheduler) _scheduler->Stop(*this);
}

// ---- awaitables ----

namespace Detail {

// Control goes back to ResumeSlot once the awaiter returns true, so the wait has to be in the
// promise by then. The scheduler pointer is set by Start; a coroutine driven in another way has
// none and throws here.
bool SuspendOn(Routine::Handle routine, RoutineWait wait) {
    TaskScheduler* scheduler = routine.promise().scheduler;
    if (!scheduler) throw std::logic_error("a routine awaited before it was started on a scheduler");
    scheduler->SetWait(routine, std::move(wait));
    return true;
}

const Time& TimeOf(Routine::Handle routine) {
    TaskScheduler* scheduler = routine.promise().scheduler;
    if (!scheduler) throw std::logic_error("a routine awaited before it was started on a scheduler");
    return scheduler->GetTime();
}

} // namespace Detail

RoutineWait NextFrame::MakeWait(Routine::Handle routine) const {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::Frames;
    wait.untilFrame = Detail::TimeOf(routine).FrameCount() + 1;
    wait.token = token;
    return wait;
}

RoutineWait Frames::MakeWait(Routine::Handle routine) const {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::Frames;
    // Counts below 1 become 1: at frame 10, a count of 0 gives frame 11 and a count of 3 gives
    // frame 13.
    wait.untilFrame = Detail::TimeOf(routine).FrameCount() + std::max(1, count);
    wait.token = token;
    return wait;
}

RoutineWait Seconds::MakeWait(Routine::Handle routine) const {
    const Time& time = Detail::TimeOf(routine);
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::ScaledTime;
    wait.untilTime = time.TimeSinceStart() + seconds;
    // Due requires both limits. Waiting 0.5 s from time 10.0 in frame 100 ends at the first step
    // with time at least 10.5 and frame at least 101; waiting 0 s still gives up one frame.
    wait.untilFrame = time.FrameCount() + 1; // at least one frame
    wait.token = token;
    return wait;
}

RoutineWait RealSeconds::MakeWait(Routine::Handle routine) const {
    const Time& time = Detail::TimeOf(routine);
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::RealTime;
    wait.untilTime = time.RealTimeSinceStart() + seconds;
    wait.untilFrame = time.FrameCount() + 1;
    wait.token = token;
    return wait;
}

// The predicate moves into the wait, where Due calls it on the scheduler's steps; it is not
// evaluated here.
bool WaitUntil::await_suspend(Routine::Handle routine) {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::Until;
    wait.predicate = std::move(predicate);
    wait.token = token;
    return Detail::SuspendOn(routine, std::move(wait));
}

bool WaitWhile::await_suspend(Routine::Handle routine) {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::While;
    wait.predicate = std::move(predicate);
    wait.token = token;
    return Detail::SuspendOn(routine, std::move(wait));
}

bool RoutineAwaiter::await_suspend(Routine::Handle routine) {
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::Routine;
    wait.awaited = handle;
    return Detail::SuspendOn(routine, std::move(wait));
}

// The child runs to its first wait inside this call, nested in the parent's own resume. It takes
// over the parent's owner and token, so StopAll or a cancellation reaches both. The parent
// precedes it in start order, so when the child runs to its end in a step, the parent notices on
// the next one.
bool Routine::ChildAwaiter::await_suspend(Routine::Handle routine) {
    TaskScheduler* scheduler = routine.promise().scheduler;
    if (!scheduler) throw std::logic_error("a routine awaited before it was started on a scheduler");
    started = scheduler->Start(std::move(child), scheduler->OwnerOf(routine), scheduler->TokenOf(routine));
    if (!started.IsRunning()) return false; // finished at once: go on without a frame's wait
    RoutineWait wait;
    wait.kind = RoutineWait::Kind::Routine;
    wait.awaited = started;
    return Detail::SuspendOn(routine, std::move(wait));
}

// ---- TaskScheduler ----

TaskScheduler::TaskScheduler(const Time& time) : _time(time) {}

TaskScheduler::~TaskScheduler() { StopEverything(); }

// The slot owns the frame from here until Finish destroys it. The returned handle may already be
// out of date, as the routine can end within this call.
RoutineHandle TaskScheduler::Start(Routine routine, TaskOwnerId owner, CancellationToken token) {
    Routine::Handle coroutine = routine.Release();
    if (!coroutine) return {};
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& slot = _slots[index];
    slot.coroutine = coroutine;
    slot.owner = owner;
    slot.token = std::move(token);
    // The generation is left alone on reuse: Finish has raised it, so handles to the slot's
    // previous routine stay invalid.
    slot.order = _nextOrder++;
    slot.running = false;
    slot.stopRequested = false;
    slot.live = true;
    const RoutineHandle handle(this, index, slot.generation);
    // Promise and `_active` must be filled in before the resume: awaitables read the scheduler and
    // `self` during the first run, and Finish expects to find the index in `_active`.
    coroutine.promise().scheduler = this;
    coroutine.promise().self = handle;
    _active.push_back(index);
    ResumeSlot(index); // eager: runs to its first wait
    return handle;
}

// A handle from another scheduler or to an ended routine gives null. If slot 0 ends at generation
// 1 it moves on to 2, so the old handle no longer matches even when the slot is reused. The
// pointer is good until `_slots` grows.
TaskScheduler::Slot* TaskScheduler::Find(RoutineHandle handle) {
    if (handle._scheduler != this || handle._index >= _slots.size()) return nullptr;
    Slot& slot = _slots[handle._index];
    return slot.live && slot.generation == handle._generation ? &slot : nullptr;
}

const TaskScheduler::Slot* TaskScheduler::Find(RoutineHandle handle) const {
    return const_cast<TaskScheduler*>(this)->Find(handle);
}

bool TaskScheduler::IsRunning(RoutineHandle handle) const {
    const Slot* slot = Find(handle);
    return slot && !slot->stopRequested;
}

void TaskScheduler::Stop(RoutineHandle handle) {
    Slot* slot = Find(handle);
    if (!slot) return;
    // A coroutine may be destroyed only while suspended, so one that is executing is just marked,
    // and ResumeSlot finishes it. IsRunning reports false from this moment.
    if (slot->running) {
        slot->stopRequested = true; // ended once it gets back to the scheduler
        return;
    }
    Finish(handle._index);
}

void TaskScheduler::StopAll(TaskOwnerId owner) {
    // Finish erases from `_active`, hence the copy. Destroying one routine may end others, so each
    // slot is checked again before it is stopped.
    const std::vector<uint32_t> active = _active;
    for (uint32_t index : active) {
        Slot& slot = _slots[index];
        if (slot.live && slot.owner == owner) Stop(RoutineHandle(this, index, slot.generation));
    }
}

void TaskScheduler::StopEverything() {
    const std::vector<uint32_t> active = _active;
    for (uint32_t index : active) {
        Slot& slot = _slots[index];
        if (slot.live) Stop(RoutineHandle(this, index, slot.generation));
    }
}

// Leaves out routines with a pending stop, so the count agrees with IsRunning.
int TaskScheduler::Count() const {
    int count = 0;
    for (uint32_t index : _active)
        if (_slots[index].live && !_slots[index].stopRequested) ++count;
    return count;
}

int TaskScheduler::CountOwnedBy(TaskOwnerId owner) const {
    int count = 0;
    for (uint32_t index : _active)
        if (_slots[index].live && !_slots[index].stopRequested && _slots[index].owner == owner) ++count;
    return count;
}

void TaskScheduler::SetWait(Routine::Handle routine, RoutineWait wait) { routine.promise().wait = std::move(wait); }

TaskOwnerId TaskScheduler::OwnerOf(Routine::Handle routine) const {
    const Slot* slot = Find(routine.promise().self);
    return slot ? slot->owner : kNoTaskOwner;
}

CancellationToken TaskScheduler::TokenOf(Routine::Handle routine) const {
    const Slot* slot = Find(routine.promise().self);
    return slot ? slot->token : CancellationToken{};
}

bool TaskScheduler::Due(const Slot& slot) const {
    const RoutineWait& wait = slot.coroutine.promise().wait;
    switch (wait.kind) {
    case RoutineWait::Kind::None:
        // ResumeSlot clears the wait before each run, so a routine that suspended without setting
        // one continues on the next step.
        return true;
    case RoutineWait::Kind::Frames:
        return _time.FrameCount() >= wait.untilFrame;
    case RoutineWait::Kind::ScaledTime:
        return _time.FrameCount() >= wait.untilFrame && _time.TimeSinceStart() >= wait.untilTime;
    case RoutineWait::Kind::RealTime:
        return _time.FrameCount() >= wait.untilFrame && _time.RealTimeSinceStart() >= wait.untilTime;
    case RoutineWait::Kind::Until:
        return wait.predicate();
    case RoutineWait::Kind::While:
        return !wait.predicate();
    case RoutineWait::Kind::Routine:
        // A finished, stopped or invalid handle counts as not running and lets the waiting routine
        // go on.
        return !wait.awaited.IsRunning();
    }
    return true;
}

void TaskScheduler::ResumeDue() {
    // The copy of `_active` alone is not enough, since a slot freed during the step can be reused
    // while its index is still ahead. With `_nextOrder` at 8, such a newcomer gets order 8 and is
    // skipped.
    const uint64_t lastOrder = _nextOrder; // routines started during the step wait for the next one
    // A copy, as the step may start or end routines; kept between steps so a
    // settled frame allocates nothing.
    _stepping.assign(_active.begin(), _active.end());
    for (uint32_t index : _stepping) {
        Slot& slot = _slots[index];
        if (!slot.live || slot.order >= lastOrder) continue;
        if (slot.owner != kNoTaskOwner && _ownerQuery) {
            const TaskOwnerState state = _ownerQuery(slot.owner);
            if (state == TaskOwnerState::Gone) {
                Finish(index);
                continue;
            }
            // Comes before the token test, so a cancelled routine of a paused owner is ended once
            // the owner runs again. Its predicate is not called meanwhile either.
            if (state == TaskOwnerState::Paused) continue;
        }
        const RoutineWait& wait = slot.coroutine.promise().wait;
        // Either token ends the routine, the one given to Start or the one of the current wait.
        // The frame is destroyed without being resumed, so no code after the await runs.
        if (slot.token.IsCancellationRequested() || wait.token.IsCancellationRequested()) {
            Finish(index);
            continue;
        }
        bool due = false;
        // Due may call a user predicate. If that throws, the routine ends, and the others still
        // get their turn unless rethrow is set.
        try {
            due = Due(slot);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine failed: ") + e.what());
            Finish(index);
            if (_rethrow) throw;
            continue;
        }
        if (due) ResumeSlot(index);
    }
}

void TaskScheduler::ResumeSlot(uint32_t index) {
    Slot& slot = _slots[index];
    // Taken before the resume, to tell afterwards whether the slot still holds this same routine.
    const uint32_t generation = slot.generation;
    Routine::Handle coroutine = slot.coroutine;
    coroutine.promise().wait = RoutineWait{};
    slot.running = true;
    coroutine.resume();
    // `_slots` may have grown while it ran (routines started inside).
    Slot& after = _slots[index];
    after.running = false;
    if (after.generation != generation || !after.live) return;
    // Copied out because the promise is destroyed with the frame in Finish, while the error is
    // still needed for the log and the rethrow.
    std::exception_ptr error = coroutine.promise().error;
    if (coroutine.done() || after.stopRequested) {
        // Finishing comes first so that the slot is already released if the exception leaves
        // through Start or ResumeDue.
        Finish(index);
        if (error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                Log::Error(std::string("Routine failed: ") + e.what());
            } catch (...) {
                Log::Error("Routine failed: unknown exception");
            }
            if (_rethrow) std::rethrow_exception(error);
        }
    }
}

// Ends a routine that is not executing; a second call for the same slot does nothing. The
// bookkeeping is complete before the frame is destroyed, because destructors of its locals may
// call Stop or Start and must find a consistent scheduler.
void TaskScheduler::Finish(uint32_t index) {
    Slot& slot = _slots[index];
    if (!slot.live) return;
    Routine::Handle coroutine = slot.coroutine;
    slot.live = false;
    slot.coroutine = {};
    slot.token = {};
    slot.owner = kNoTaskOwner;
    ++slot.generation;
    // Erasing in place, rather than swapping with the last entry, keeps the start order that
    // ResumeDue follows.
    _active.erase(std::find(_active.begin(), _active.end(), index));
    _free.push_back(index);
    coroutine.destroy(); // locals of the routine go now; may stop other routines
}

} // namespace Host
