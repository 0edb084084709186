/*
 * Plays a list of steps in order inside one routine. The steps, the on-complete callback and the
 * clock live in a shared state that the routine co-owns, so they outlast a Clear for as long as
 * the routine needs them. Play ends any earlier run, notes the owner for Restart, sets the clock
 * and starts Run from the first step.
 */
#include "host/tween/TweenSequence.h"

#include "host/scene/Behaviour.h"
#include "host/time/Time.h"

#include <algorithm>

namespace Host {

TweenSequence::TweenSequence() : _state(std::make_shared<State>()) {}

TweenSequence& TweenSequence::Append(float duration, float from, float to, Setter setter, Ease ease) {
    Step step;
    step.duration = duration;
    step.from = from;
    step.to = to;
    step.ease = ease;
    step.setter = std::move(setter);
    _state->steps.push_back(std::move(step));
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float duration) {
    Step step;
    step.duration = duration;
    _state->steps.push_back(std::move(step));
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
    Step step;
    step.callback = std::move(callback);
    step.isCallback = true;
    _state->steps.push_back(std::move(step));
    return *this;
}

TweenSequence& TweenSequence::OnComplete(std::function<void()> callback) {
    _state->onComplete = std::move(callback);
    return *this;
}

TweenSequence& TweenSequence::SetUpdate(TweenTime time) {
    _state->time = time;
    return *this;
}

void TweenSequence::Clear() {
    Kill();
    // A fresh state: a routine still holding the old one never sees the new steps.
    auto fresh = std::make_shared<State>();
    // Only the choice of time carries over; the on-complete callback is dropped with the steps.
    fresh->time = _state->time;
    _state = std::move(fresh);
}

Routine TweenSequence::Run(std::shared_ptr<State> state) {
    // The loop holds references into the step list, so nothing may be appended while a run is in
    // progress.
    for (const Step& step : state->steps) {
        if (step.isCallback) {
            if (step.callback) step.callback();
            continue;
        }
        float elapsed = 0.0f;
        for (;;) {
            // A step without duration goes straight to its end value and takes no frame. Otherwise
            // t is capped at 1: a 0.25 s step at 0.1 s frames ends when elapsed reaches 0.3, and
            // the next step starts from zero in that same frame.
            const float t = step.duration > 0.0f ? std::min(elapsed / step.duration, 1.0f) : 1.0f;
            if (step.setter) step.setter(step.from + (step.to - step.from) * Evaluate(step.ease, t));
            if (t >= 1.0f) break;
            co_await NextFrame{};
            elapsed += state->time == TweenTime::Real ? state->clock->UnscaledDeltaTime() : state->clock->DeltaTime();
        }
    }
    if (state->onComplete) state->onComplete();
}

void TweenSequence::Play(Behaviour& owner) {
    Kill();
    _owner = owner.Handle();
    // Run reads the clock after each wait, so it is set before the routine starts.
    _state->clock = &owner.GetTime();
    _run = owner.StartRoutine(Run(_state));
}

void TweenSequence::Restart() {
    if (Behaviour* owner = _owner.Get()) Play(*owner);
}

void TweenSequence::Kill() {
    if (_run.IsRunning()) _run.Stop();
    _run = {};
}

bool TweenSequence::IsPlaying() const { return _run.IsRunning(); }
bool TweenSequence::IsEmpty() const { return _state->steps.empty(); }

} // namespace Host
