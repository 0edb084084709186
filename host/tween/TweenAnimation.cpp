/*
 * Moves one property of an object by elapsed time, which a routine advances frame by frame.
 * Restart rewinds and then plays; Rewind ends the routine, clears the time and writes the start
 * value. Run, IsComplete and Play share the elapsed time, so a finished tween stays finished until
 * it is rewound.
 */
#include "host/tween/TweenAnimation.h"

#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"

namespace Host {

// The run handle and elapsed time are left out on purpose of the list, so they take their
// defaults. A new designer field must be added here, or copies lose its value.
TweenAnimation::TweenAnimation(const TweenAnimation& other)
    : Behaviour(other), property(other.property), from(other.from), to(other.to), duration(other.duration),
      delay(other.delay), ease(other.ease), loops(other.loops), ignoreTimeScale(other.ignoreTimeScale),
      playOnEnable(other.playOnEnable) {}

bool TweenAnimation::IsComplete() const {
    if (loops < 0) return false;
    const float oneLoop = duration > 0.0f ? duration : 0.0f;
    // With delay 0.2, duration 0.5 and 3 loops the tween is complete at 1.7 s. Zero loops are
    // complete as soon as the delay has passed.
    return _elapsed >= delay + oneLoop * static_cast<float>(loops);
}

void TweenAnimation::Apply(float progress) {
    const Vector4 value = from + (to - from) * Evaluate(ease, progress);
    SceneObject& object = Object();
    switch (property) {
    case TweenProperty::Position:
        if (auto* rect = object.GetBehaviour<RectTransform>())
            rect->anchoredPosition = Vector2(value.x, value.y);
        else
            object.GetTransform().SetLocalPosition(Vector3(value));
        break;
    case TweenProperty::Scale:
        object.GetTransform().SetLocalScale(Vector3(value));
        break;
    case TweenProperty::Alpha:
        if (auto* group = object.GetBehaviour<CanvasGroup>())
            group->alpha = value.x;
        else if (auto* graphic = object.GetBehaviour<Graphic>())
            graphic->color.a = value.x;
        break;
    case TweenProperty::Color:
        if (auto* graphic = object.GetBehaviour<Graphic>()) graphic->color = value;
        break;
    }
}

void TweenAnimation::Rewind() {
    if (_run.IsRunning()) _run.Stop();
    _run = {};
    _elapsed = 0;
    // Writes the start value at once, so it already shows during the delay, when Run applies
    // nothing.
    Apply(0.0f);
}

void TweenAnimation::Restart() {
    Rewind();
    Play();
}

bool TweenAnimation::OnMessage(std::string_view name, const std::any&) {
    if (name == "Restart")
        Restart();
    else if (name == "Rewind")
        Rewind();
    else if (name == "Play")
        Play();
    else
        return false;
    return true;
}

void TweenAnimation::OnEnable() {
    if (playOnEnable) Restart();
}

void TweenAnimation::Play() {
    if (IsPlaying() || IsComplete()) return;
    // The routine gets a handle instead of this, so it can notice that the component has gone.
    _run = StartRoutine(
        Run(ComponentHandle<TweenAnimation>(Handle().GetScene(), Handle().Index(), Handle().Generation())));
}

Routine TweenAnimation::Run(ComponentHandle<TweenAnimation> self) {
    for (;;) {
        TweenAnimation* tween = self.Get();
        if (!tween) co_return;
        const float local = tween->_elapsed - tween->delay;
        if (local >= 0.0f) {
            // A duration of zero or less counts as zero, and progress then stays at 1: the end
            // value is set directly.
            const float length = tween->duration > 0.0f ? tween->duration : 0.0f;
            float progress = 1.0f;
            if (length > 0.0f) {
                const float loop = local / length;
                const float whole = static_cast<float>(static_cast<int>(loop));
                // The fraction is the place within the current loop: 1.25 s into loops of 0.5 s is
                // 2.5 loops, so 0.5. At the very end the fraction would fall back to 0, hence the
                // fixed 1.
                progress = tween->IsComplete() ? 1.0f : loop - whole;
            }
            tween->Apply(progress);
            if (tween->IsComplete()) co_return;
        }
        co_await NextFrame{};
        // The component may have been destroyed during the wait, so the pointer is fetched again
        // before use.
        tween = self.Get();
        if (!tween) co_return;
        const Time& time = tween->GetTime();
        tween->_elapsed += tween->ignoreTimeScale ? time.UnscaledDeltaTime() : time.DeltaTime();
    }
}

} // namespace Host
