/*
 * Drives tweens with frames of fixed length and checks the values they write, when they complete
 * and what stops them. The sequence tests pass setter lambdas and bind each sequence to an owner
 * through Play, while the animation tests put TweenAnimation on the object whose image, canvas
 * group, rectangle or transform it changes. Both kinds share one engine and one object from the
 * fixture, and time moves only when a test runs frames. The easing curves are checked on their
 * own, without an engine.
 */
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/tween/TweenAnimation.h"
#include "host/tween/TweenSequence.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace {

using namespace Host;

// Has no behaviour of its own: it is only something for Play to tie a sequence to, so that
// destroying its object can end the sequence.
struct Owner : Behaviour {};

class TweenTest : public testing::Test {
protected:
    // Frames of an eighth of a second: sums stay exact.
    void Frames(int count, double delta = 0.125) {
        for (int i = 0; i < count; ++i) engine.RunFrame(delta);
    }
    // Declaration order matters here: the object is created from the engine and the owner from the
    // object, so each must come after what it uses.
    Engine engine;
    SceneObject& object = engine.GetScene().CreateObject("Tweened");
    Owner& owner = object.AddBehaviour<Owner>();
    // Starts below the 0 that the tweens begin at, so a setter that was never called can be told
    // from one that wrote its first value.
    float value = -1;
    int completed = 0;
};

TEST_F(TweenTest, StepsRunInOrderOverTheirDurationsAndCompleteOnce) {
    TweenSequence sequence;
    sequence
        .Append(
            1.0f, 0.0f, 1.0f, [this](float v) { value = v; }, Ease::Linear)
        .AppendCallback([this] { value = 10; })
        .Append(
            0.5f, 0.0f, 2.0f, [this](float v) { value = v; }, Ease::Linear)
        .OnComplete([this] { ++completed; });
    sequence.Play(owner);
    EXPECT_FLOAT_EQ(value, 0.0f); // the first value at once
    Frames(4);
    EXPECT_FLOAT_EQ(value, 0.5f);
    Frames(4);
    // The first step ends exactly at 1; the callback and the next step's start follow in the same frame.
    EXPECT_FLOAT_EQ(value, 0.0f);
    // Four frames are 0.5 s, the whole of the second step, so it ends at 2 and the sequence
    // completes in the same frame.
    Frames(4);
    EXPECT_FLOAT_EQ(value, 2.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(sequence.IsPlaying());
    Frames(3);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, KillStopsWhereItStandsAndRestartBeginsAgain) {
    TweenSequence sequence;
    sequence
        .Append(
            1.0f, 0.0f, 1.0f, [this](float v) { value = v; }, Ease::Linear)
        .AppendCallback([this] { ++completed; });
    sequence.Play(owner);
    // Three frames bring the value to 0.375, short of the callback. The 20 frames after Kill last
    // 2.5 s, more than the whole sequence, so a tween still running would both move the value and
    // raise the count.
    Frames(3);
    sequence.Kill();
    const float stopped = value;
    Frames(20);
    EXPECT_FLOAT_EQ(value, stopped);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(sequence.IsPlaying());

    sequence.Restart();
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_TRUE(sequence.IsPlaying());
    Frames(8);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ScaledTweensFollowTheTimeScaleAndRealOnesDoNot) {
    engine.GetTime().SetTimeScale(0.1f);
    float real = -1;
    TweenSequence scaledTween, realTween;
    scaledTween.Append(
        1.0f, 0.0f, 1.0f, [this](float v) { value = v; }, Ease::Linear);
    realTween.SetUpdate(TweenTime::Real)
        .Append(
            1.0f, 0.0f, 1.0f, [&](float v) { real = v; }, Ease::Linear);
    scaledTween.Play(owner);
    realTween.Play(owner);
    Frames(4);
    // Four frames are 0.5 s of real time but 0.05 s at a scale of 0.1. The tolerance is needed
    // because 0.1 has no exact binary form.
    EXPECT_NEAR(value, 0.05f, 1e-5);
    EXPECT_FLOAT_EQ(real, 0.5f);
}

TEST_F(TweenTest, ATweenDiesSilentlyWithItsOwner) {
    TweenSequence sequence;
    sequence.Append(1.0f, 0.0f, 1.0f, [this](float v) { value = v; }).OnComplete([this] { ++completed; });
    sequence.Play(owner);
    Frames(2);
    // Capturing starts before the object is destroyed, so warnings from the destruction, the later
    // frames and the refused Restart are all counted.
    LogCapture log;
    engine.GetScene().Destroy(object);
    Frames(1); // the object goes at the end of this frame
    // Read after the destroying frame rather than before it, since the tween may still take a step
    // in that frame.
    const float last = value;
    Frames(20);
    EXPECT_FLOAT_EQ(value, last);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(sequence.IsPlaying());
    sequence.Restart(); // the owner is gone: nothing
    EXPECT_FALSE(sequence.IsPlaying());
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Text();
}

TEST(EaseTest, EveryCurveRunsFromZeroToOne) {
    // Walks the enum's name table, so a curve added there is tested without a change here.
    for (const auto& entry : EnumNames<Ease>::Values) {
        SCOPED_TRACE(entry.name);
        EXPECT_NEAR(Evaluate(entry.value, 0.0f), 0.0f, 1e-5);
        EXPECT_NEAR(Evaluate(entry.value, 1.0f), 1.0f, 1e-5);
        EXPECT_NEAR(Evaluate(entry.value, 2.0f), 1.0f, 1e-5); // clamped
    }
    // A straight line would give 0.5 at the midpoint: the quadratic ease-in lags behind it at 0.25
    // and the ease-out leads at 0.75.
    EXPECT_LT(Evaluate(Ease::InQuad, 0.5f), 0.5f);
    EXPECT_GT(Evaluate(Ease::OutQuad, 0.5f), 0.5f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f); // overshoots before settling
}

class TweenAnimationTest : public TweenTest {
protected:
    // The fields are set after the behaviour is added, so adding it starts nothing with these
    // values: a test must call Restart, or set playOnEnable and switch the object off and on.
    TweenAnimation& Add(TweenProperty property, Vector4 from, Vector4 to, float duration, int loops = 1) {
        auto& tween = object.AddBehaviour<TweenAnimation>();
        tween.property = property;
        tween.from = from;
        tween.to = to;
        tween.duration = duration;
        tween.loops = loops;
        tween.ease = Ease::Linear;
        return tween;
    }
};

TEST_F(TweenAnimationTest, RestartRewindAndPlay) {
    auto& image = object.AddBehaviour<Image>();
    TweenAnimation& tween = Add(TweenProperty::Alpha, Vector4(1.0f), Vector4(0.0f), 1.0f);
    tween.Restart();
    Frames(4);
    EXPECT_FLOAT_EQ(image.color.a, 0.5f);
    tween.Rewind(); // back to the start, stopped
    EXPECT_FLOAT_EQ(image.color.a, 1.0f);
    Frames(3);
    EXPECT_FLOAT_EQ(image.color.a, 1.0f);
    tween.Play();
    Frames(8);
    EXPECT_FLOAT_EQ(image.color.a, 0.0f);
    EXPECT_TRUE(tween.IsComplete());
    // 0.7 is neither end of the fade, so any write by the finished tween would replace it and be
    // noticed.
    image.color.a = 0.7f;
    tween.Play(); // complete: nothing until rewound
    Frames(2);
    EXPECT_FLOAT_EQ(image.color.a, 0.7f);
}

TEST_F(TweenAnimationTest, LoopsAndDelayAndTargets) {
    auto& group = object.AddBehaviour<CanvasGroup>();
    auto& rect = object.AddBehaviour<RectTransform>();
    TweenAnimation& alpha = Add(TweenProperty::Alpha, Vector4(0.0f), Vector4(1.0f), 0.5f, 2);
    alpha.delay = 0.25f;
    TweenAnimation& position = Add(TweenProperty::Position, Vector4(0.0f), Vector4(10, 20, 0, 0), 1.0f);
    TweenAnimation& scale = Add(TweenProperty::Scale, Vector4(2.0f), Vector4(1.0f), 1.0f);
    alpha.Restart();
    position.Restart();
    scale.Restart();
    // Set after the three restarts, so 0.5 survives the next frame only if the delayed tween
    // writes nothing.
    group.alpha = 0.5f;
    Frames(1); // still in the delay: untouched
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    // The other two tweens have no delay and are 0.625 through: position is 0.625 of (10, 20), and
    // scale has fallen from 2 to 1.375.
    Frames(4); // 0.625 s: 0.375 into the first loop
    EXPECT_FLOAT_EQ(group.alpha, 0.75f);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, 6.25f);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 12.5f);
    EXPECT_FLOAT_EQ(object.GetTransform().LocalScale().x, 1.375f);
    // A loop jumps back to its start value instead of reversing: 0.125 of 0.5 s gives 0.25, where
    // a return run would give 0.75.
    Frames(2); // 0.875 s: 0.125 into the second loop
    EXPECT_FLOAT_EQ(group.alpha, 0.25f);
    // Both loops end at 1.25 s, delay included, so these frames run well past the end and the last
    // value must hold.
    Frames(10);
    EXPECT_FLOAT_EQ(group.alpha, 1.0f);
    EXPECT_FALSE(alpha.IsPlaying());
}

TEST_F(TweenAnimationTest, PlayOnEnableRestartsEachTimeTheObjectShows) {
    auto& image = object.AddBehaviour<Image>();
    TweenAnimation& fade = Add(TweenProperty::Alpha, Vector4(1.0f), Vector4(0.0f), 1.0f);
    fade.playOnEnable = true;
    object.SetActive(false);
    object.SetActive(true);
    Frames(4);
    EXPECT_FLOAT_EQ(image.color.a, 0.5f);
    object.SetActive(false); // back to its pool half-way
    object.SetActive(true);  // and out again: from the start
    EXPECT_FLOAT_EQ(image.color.a, 1.0f);
    Frames(8);
    EXPECT_FLOAT_EQ(image.color.a, 0.0f);

    TweenAnimation& idle = Add(TweenProperty::Scale, Vector4(2.0f), Vector4(1.0f), 1.0f);
    object.SetActive(false);
    object.SetActive(true);
    Frames(2);
    EXPECT_FALSE(idle.IsPlaying()); // without the flag it waits to be started
}

TEST_F(TweenAnimationTest, AnEndlessLoopKeepsRunningAndAColourReachesItsEnd) {
    auto& image = object.AddBehaviour<Image>();
    TweenAnimation& colour = Add(TweenProperty::Color, Vector4(1, 0, 0, 1), Vector4(0, 0, 1, 1), 0.5f, -1);
    colour.Restart();
    // 60 frames are 7.5 s, or 15 loops. Red falls as fast as blue rises, so their sum is 1 at any
    // point of a loop and the check need not know where the tween stands.
    Frames(60);
    EXPECT_TRUE(colour.IsPlaying());
    EXPECT_FALSE(colour.IsComplete());
    EXPECT_NEAR(image.color.r + image.color.b, 1.0f, 1e-4);
}

} // namespace
