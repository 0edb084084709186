// Code tweens: a sequence of steps, each a setter driven from a start to an
// end value over a duration with an ease, or a callback. The sequence runs
// as a routine of its owner behaviour on scaled time (or real time), so it
// dies with its owner silently and pauses while the owner's object is
// inactive. A sequence is kept after it completes and can be restarted.
//
//   TweenSequence bar;
//   bar.Append(0.5f, 0.3f, 1.0f, [&](float v) { slider.SetValue(v); })
//      .AppendCallback([&] { effect.Stop(); });
//   bar.Play(owner);   // from the beginning
//   bar.Kill();        // where it stands, without callbacks
//
// The first value of a step is set when the step begins; the last exactly
// at its end. Running steps allocate nothing.
#pragma once

#include "host/scene/ObjectHandle.h"
#include "host/tasks/Routine.h"
#include "host/tween/Ease.h"

#include <functional>
#include <memory>
#include <vector>

namespace Host {

class Behaviour;
class Time;

enum class TweenTime { Scaled, Real };

class TweenSequence {
public:
    using Setter = std::function<void(float)>;

    TweenSequence();

    TweenSequence& Append(float duration, float from, float to, Setter setter, Ease ease = Ease::OutQuad);
    TweenSequence& AppendInterval(float duration);
    TweenSequence& AppendCallback(std::function<void()> callback);
    TweenSequence& OnComplete(std::function<void()> callback);
    TweenSequence& SetUpdate(TweenTime time);
    // Drops every step (a running sequence is killed first).
    void Clear();

    // Starts from the first step on the owner, killing a run in progress.
    void Play(Behaviour& owner);
    // Play again on the last owner; nothing when it is gone.
    void Restart();
    // Stops where it stands; no step, callback or on-complete runs.
    void Kill();
    bool IsPlaying() const;
    bool IsEmpty() const;

private:
    struct Step {
        float duration = 0;
        float from = 0;
        float to = 0;
        Ease ease = Ease::Linear;
        Setter setter;                  // a tween (or an interval when empty) ...
        std::function<void()> callback; // ... or a callback
        bool isCallback = false;
    };
    struct State {
        std::vector<Step> steps;
        std::function<void()> onComplete;
        TweenTime time = TweenTime::Scaled;
        const Time* clock = nullptr;
    };
    static Routine Run(std::shared_ptr<State> state);

    std::shared_ptr<State> _state;
    ComponentHandle<Behaviour> _owner;
    RoutineHandle _run;
};

} // namespace Host
