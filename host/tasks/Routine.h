// Routines: C++20 coroutines that resume on later frames.
//
//   Host::Routine Blink(Lamp& lamp) {
//       for (;;) { lamp.Toggle(); co_await Host::Seconds{0.5f}; }
//   }
//   handle = scheduler.Start(Blink(lamp), owner);   // or Behaviour::StartRoutine
//
// A routine starts eagerly: Start() runs it up to its first wait. Waits:
//   co_await NextFrame{};               the next routines step
//   co_await Frames{n};                 n routines steps later (n < 1 counts as 1)
//   co_await Seconds{s};                s seconds of scaled time (at least one frame)
//   co_await RealSeconds{s};            s seconds of real time (at least one frame)
//   co_await WaitUntil{pred};           until pred() is true, checked once per frame;
//   co_await WaitWhile{pred};           while pred() is true; both go on at once
//                                       when already satisfied
//   co_await handle;                    until another routine has ended (done or stopped)
//   co_await OtherRoutine(...);         starts it on the same owner and waits for it
// Each wait may carry a CancellationToken; the routine's own token (given at
// Start) applies to every wait. Once cancelled, the routine ends at that wait.
// Waits resume at the frame's routines step (after the per-frame updates).
// An exception escaping a routine ends it and is logged ("Routine failed: ...")
// unless the scheduler is set to rethrow (tests).
#pragma once

#include "host/tasks/CancellationToken.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Host {

class TaskScheduler;
class Routine;

// Generation-checked reference to a started routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // False once the routine has ended, was stopped or its scheduler is gone.
    bool IsRunning() const;
    void Stop() const;
    bool IsValid() const { return _scheduler != nullptr; }
    bool operator==(const RoutineHandle&) const = default;

private:
    friend class TaskScheduler;
    RoutineHandle(TaskScheduler* scheduler, uint32_t index, uint32_t generation)
        : _scheduler(scheduler), _index(index), _generation(generation) {}
    TaskScheduler* _scheduler = nullptr;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

// What a suspended routine waits for; filled by the awaitables below.
struct RoutineWait {
    enum class Kind { None, Frames, ScaledTime, RealTime, Until, While, Routine };
    Kind kind = Kind::None;
    int64_t untilFrame = 0;
    double untilTime = 0.0;
    std::function<bool()> predicate;
    RoutineHandle awaited;
    CancellationToken token;
};

class Routine {
public:
    struct promise_type {
        TaskScheduler* scheduler = nullptr;
        RoutineHandle self;
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the frame over (the scheduler owns it from Start on).
    Handle Release() { return std::exchange(_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(_handle); }

    // `co_await Child()` inside a routine: starts the child on the same owner
    // and waits for it to end.
    struct ChildAwaiter;
    ChildAwaiter operator co_await() &&;

private:
    explicit Routine(Handle handle) : _handle(handle) {}
    Handle _handle;
};

namespace Detail {
// Fills the awaiting routine's wait; true when it must suspend.
bool SuspendOn(Routine::Handle routine, RoutineWait wait);
} // namespace Detail

// Common shape of every wait: suspend, record the wait, resume later.
template <class Derived>
struct WaitAwaitable {
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle routine) {
        return Detail::SuspendOn(routine, static_cast<const Derived&>(*this).MakeWait(routine));
    }
    void await_resume() const noexcept {}
};

struct NextFrame : WaitAwaitable<NextFrame> {
    CancellationToken token;
    RoutineWait MakeWait(Routine::Handle routine) const;
};

struct Frames : WaitAwaitable<Frames> {
    int count = 1;
    CancellationToken token;
    Frames(int n, CancellationToken t = {}) : count(n), token(std::move(t)) {}
    RoutineWait MakeWait(Routine::Handle routine) const;
};

struct Seconds : WaitAwaitable<Seconds> {
    double seconds = 0.0;
    CancellationToken token;
    Seconds(double s, CancellationToken t = {}) : seconds(s), token(std::move(t)) {}
    RoutineWait MakeWait(Routine::Handle routine) const;
};

struct RealSeconds : WaitAwaitable<RealSeconds> {
    double seconds = 0.0;
    CancellationToken token;
    RealSeconds(double s, CancellationToken t = {}) : seconds(s), token(std::move(t)) {}
    RoutineWait MakeWait(Routine::Handle routine) const;
};

struct WaitUntil {
    std::function<bool()> predicate;
    CancellationToken token;
    WaitUntil(std::function<bool()> p, CancellationToken t = {}) : predicate(std::move(p)), token(std::move(t)) {}
    bool await_ready() const { return predicate(); }
    bool await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    std::function<bool()> predicate;
    CancellationToken token;
    WaitWhile(std::function<bool()> p, CancellationToken t = {}) : predicate(std::move(p)), token(std::move(t)) {}
    bool await_ready() const { return !predicate(); }
    bool await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}
};

// `co_await handle;` waits for another routine to end.
struct RoutineAwaiter {
    RoutineHandle handle;
    bool await_ready() const { return !handle.IsRunning(); }
    bool await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}
};
inline RoutineAwaiter operator co_await(RoutineHandle handle) { return RoutineAwaiter{handle}; }

struct Routine::ChildAwaiter {
    Routine child;
    RoutineHandle started;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle routine);
    void await_resume() const noexcept {}
};

} // namespace Host
