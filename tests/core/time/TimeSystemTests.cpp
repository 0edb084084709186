/*
 * Checks how requests to change the time scale are eased over several frames. A request is an
 * entity with a target scale and a speed; the system consumes it and keeps a control component for
 * as long as the ease runs, which Easing reports. Frame starts a frame with a given real delta and
 * then runs the system, so no engine is needed.
 */
#include "core/time/TimeComponents.h"
#include "core/time/TimeSystem.h"
#include "host/ecs/Systems.h"
#include "host/ecs/World.h"
#include "host/time/Time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace Kestrine;

class TimeSystemTest : public testing::Test {
protected:
    // The systems are declared after the world and the time, so both exist when they are wired up
    // here and outlive them at the end.
    TimeSystemTest() : _systems(_world) {
        _systems.Inject(_time);
        _systems.Add<TimeSystem>();
        _systems.SetRethrow(true);
        _systems.Init();
    }
    ~TimeSystemTest() override { _systems.Destroy(); }

    void Request(float scale, float speed) {
        auto& request = _world.GetPool<ChangeTimeSpeedComp>().Add(_world.NewEntity());
        request.TimeScale = scale;
        request.ChangeSpeed = speed;
    }
    void Frame(double realDelta = 1.0 / 60.0) {
        _time.BeginFrame(realDelta);
        _systems.Run();
    }
    bool Easing() { return _world.GetPool<TimeControlComp>().GetCount() > 0; }

    Host::Ecs::World _world;
    Host::Time _time;
    Host::Ecs::Systems _systems;
};

TEST_F(TimeSystemTest, EasesDownInRealTimeAndScalesThePhysicsStep) {
    for (const double frameRate : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(frameRate);
        _time.SetTimeScale(1);
        // The previous pass left both the scale and the physics step reduced, so each frame rate
        // starts from the defaults.
        _time.SetFixedDeltaTime(Host::Time::kDefaultFixedDeltaTime);
        Request(0.1f, 1);
        double real = 0;
        int frames = 0;
        // The control component appears only once the system has read the request, so the
        // condition is tested after a frame.
        do {
            Frame(1.0 / frameRate);
            real += 1.0 / frameRate;
            ASSERT_LT(++frames, 1000);
        } while (Easing());
        // From 1 to 0.1 at a speed of 1 per real second takes 0.9 s, give or take a frame.
        // Progress in scaled time would slow itself down and take far longer.
        EXPECT_NEAR(real, 0.9, 1.0 / frameRate + 1e-6);
        EXPECT_EQ(_time.TimeScale(), 0.1f);
        EXPECT_FLOAT_EQ(_time.FixedDeltaTime(), Host::Time::kDefaultFixedDeltaTime * 0.1f);
        EXPECT_EQ(_world.GetPool<ChangeTimeSpeedComp>().GetCount(), 0);
    }
}

TEST_F(TimeSystemTest, RequestForTheCurrentScaleEndsOnTheFirstStep) {
    _time.SetTimeScale(0.5f);
    Request(0.5f, 1);
    Frame();
    EXPECT_FALSE(Easing());
    EXPECT_EQ(_time.TimeScale(), 0.5f);
}

TEST_F(TimeSystemTest, LastRequestOfAFrameDecidesAndRetargetsWithoutAJump) {
    Request(0.1f, 1);
    // Thirty frames of 1/60 s at speed 1 take off 0.5.
    for (int i = 0; i < 30; ++i) Frame(); // half way down
    const float before = _time.TimeScale();
    ASSERT_NEAR(before, 0.5f, 0.01f);
    Request(0.1f, 1);
    // Added last, so it wins: the scale turns round from its current value and rises by 2/60 in
    // one frame.
    Request(1.0f, 2);
    Frame();
    EXPECT_EQ(_world.GetPool<TimeControlComp>().GetCount(), 1);
    EXPECT_GT(_time.TimeScale(), before);
    EXPECT_NEAR(_time.TimeScale(), before + 2.0f / 60.0f, 1e-5);
}

TEST_F(TimeSystemTest, EasesOutOfAZeroTimeScale) {
    _time.SetTimeScale(0);
    Request(1, 1);
    // At scale 0 the scaled delta is 0 as well, so the ease can get away only by using real time.
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_TRUE(std::isfinite(_time.TimeScale()));
    EXPECT_NEAR(_time.TimeScale(), 0.5f, 0.02f);
    for (int i = 0; i < 40 && Easing(); ++i) Frame();
    EXPECT_FALSE(Easing());
    EXPECT_EQ(_time.TimeScale(), 1.0f);

    _time.SetTimeScale(0); // an ease to 0 from 0 ends at once
    Request(0, 1);
    Frame();
    EXPECT_FALSE(Easing());
    EXPECT_EQ(_time.TimeScale(), 0.0f);
    // Scaling the physics step by 0 would make it 0, so it is held at a minimum.
    EXPECT_GE(_time.FixedDeltaTime(), Host::Time::kMinimumFixedDeltaTime);
}

TEST_F(TimeSystemTest, WithoutAnEaseAScaleSetElsewhereStays) {
    _time.SetTimeScale(0.3f);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(_time.TimeScale(), 0.3f);
}

} // namespace
