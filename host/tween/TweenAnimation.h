// A designer tween on its own object: the anchored position (or local
// position without a rect), the scale, the alpha (of a canvas group on the
// object, else of its graphic) or the colour of its graphic, from `from` to
// `to` (x, y[, z][, w] as the property has them) over `duration` after
// `delay`, with an ease, repeated `loops` times (-1: for ever). It runs as
// a routine of its own, so it pauses with its object and dies with it.
//
//   Restart  rewind and play from the start
//   Rewind   stop and put the start value back
//   Play     play on from where it stands; nothing once complete or playing
// The three are also messages, so designer action lists can start them.
// With `playOnEnable` it restarts whenever its object is enabled, so a
// pooled or spawned object plays its own tween each time it shows.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"
#include "host/tween/Ease.h"
#include "host/tween/TweenSequence.h"

namespace Host {

enum class TweenProperty { Position, Scale, Alpha, Color };

template <>
struct EnumNames<TweenProperty> {
    static constexpr EnumName<TweenProperty> Values[] = {{TweenProperty::Position, "Position"},
                                                         {TweenProperty::Scale, "Scale"},
                                                         {TweenProperty::Alpha, "Alpha"},
                                                         {TweenProperty::Color, "Color"}};
};

class TweenAnimation : public Behaviour {
public:
    TweenProperty property = TweenProperty::Alpha;
    Vector4 from{0.0f};
    Vector4 to{1.0f};
    float duration = 0.5f;
    float delay = 0.0f;
    Ease ease = Ease::OutQuad;
    int loops = 1;
    bool ignoreTimeScale = false;
    bool playOnEnable = false;

    template <class V>
    void Fields(V& v) {
        v("property", property);
        v("from", from);
        v("to", to);
        v("duration", duration);
        v("delay", delay);
        v("ease", ease);
        v("loops", loops);
        v("ignoreTimeScale", ignoreTimeScale);
        v("playOnEnable", playOnEnable);
    }

    TweenAnimation() = default;
    // A copy starts rewound and stopped.
    TweenAnimation(const TweenAnimation& other);

    void Restart();
    void Rewind();
    void Play();
    bool OnMessage(std::string_view name, const std::any& argument) override;
    void OnEnable() override;
    bool IsPlaying() const { return _run.IsRunning(); }
    bool IsComplete() const;
    // Sets the property at a progress in [0, 1] of one loop (eased).
    void Apply(float progress);

private:
    static Routine Run(ComponentHandle<TweenAnimation> self);

    RoutineHandle _run;
    float _elapsed = 0; // since the start, the delay included
};

} // namespace Host
