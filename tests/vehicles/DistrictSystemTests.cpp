/*
 * Runs the district check over a small world of two adjoining boxes and tests when a tracked
 * entity's district changes, and when that raises an event and a log line. Each test places an
 * entity in the western box, moves its scene object and steps frames, then reads the district back
 * from the entity's component. Moving alone changes no district: the system must run, and the
 * entity's check must be due.
 */
#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/ecs/Systems.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "vehicles/districts/DistrictComps.h"
#include "vehicles/districts/DistrictSystem.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// First west of x = 0, Second east of it, each one box 50 m wide whose
// centre is given from its object at x = -25 and x = 25.
struct DistrictFixture : ::testing::Test {
    // Declared before the scene, which is a reference into it; likewise the world comes before the
    // systems built on it.
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    Host::Ecs::World world;
    Host::Ecs::Systems systems{world};
    EventBus bus{8, 8};

    void SetUp() override {
        // The box centre is added to the object's position: -30 + 5 = -25, and with a half width
        // of 25 the box spans x = -50 to 0. Second spans 0 to 50 in the same way.
        Area(District::First, {-30, 0, 0}, {5, 0, 0});
        Area(District::Second, {20, 0, 0}, {5, 0, 0});
        systems.Inject(bus).Inject(engine.GetTime());
        systems.Add<DistrictSystem>();
        systems.Init();
    }
    Entity Object(const Vector3& at) {
        Host::SceneObject& object = scene.CreateObject("Object");
        object.GetTransform().SetPosition(at);
        const Entity e = world.NewEntity();
        GameObjectComp& link = world.GetPool<GameObjectComp>().Add(e);
        link.GameObject = link.Transform = object.Handle();
        return e;
    }
    void Area(District district, const Vector3& at, const Vector3& boxCentre) {
        DistrictComp& d = world.GetPool<DistrictComp>().Add(Object(at));
        d.district = district;
        d.aabb = {DistrictBox{boxCentre, {25, 10, 50}}};
    }
    // Starts at x = -10, inside First. A first delay of 0 makes the check due in the first frame,
    // and an interval of 0 in every frame.
    Entity Tracked(bool player, float interval, District start, float firstDelay = 0) {
        const Entity e = Object({-10, 0, 0});
        if (player) world.GetPool<PlayerComp>().Add(e);
        InDistrictComp& in = world.GetPool<InDistrictComp>().Add(e);
        in.updateInterval = interval;
        in.district = start;
        in.updateDelay = firstDelay;
        return e;
    }
    void MoveTo(Entity e, float x) {
        world.GetPool<GameObjectComp>().Get(e).GameObject.Get()->GetTransform().SetPosition({x, 0, 0});
    }
    // One frame of 0.25 s; whether the change event was raised in it.
    bool Frame() {
        // The clock advances first, so that the systems count this frame's time.
        engine.RunFrame(0.25);
        systems.Run();
        const bool raised = bus.HasEventSingleton<PlayerDistrictChangedEvent>();
        // Removed once seen, or a later frame would report the same change again.
        if (raised) bus.DestroyEventSingleton<PlayerDistrictChangedEvent>();
        return raised;
    }
    District In(Entity e) { return world.GetPool<InDistrictComp>().Get(e).district; }
};

TEST_F(DistrictFixture, TheFirstCheckMatchingTheLinksDistrictIsSilent) {
    const Entity player = Tracked(true, 2, District::First);
    Host::LogCapture log;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(In(player), District::First);
    EXPECT_FALSE(log.Contains("changed district"));
}

TEST_F(DistrictFixture, ChecksRunAtTheIntervalOnly) {
    const Entity player = Tracked(true, 1, District::First);
    Frame();            // checked at once, then every second (four frames)
    MoveTo(player, 10); // into Second and back between two checks
    EXPECT_FALSE(Frame());
    MoveTo(player, -10);
    EXPECT_FALSE(Frame());
    EXPECT_FALSE(Frame());
    // Checks fall in frames 1 and 5; this move comes just before the fifth.
    MoveTo(player, 10);
    Host::LogCapture log;
    EXPECT_TRUE(Frame()); // the check a second later
    EXPECT_EQ(In(player), District::Second);
    EXPECT_TRUE(log.Contains("player changed district to Second")) << log.Text();
}

TEST_F(DistrictFixture, LeavingEveryBoxKeepsTheDistrictAndAnotherRaisesOnEntry) {
    const Entity player = Tracked(true, 0, District::First);
    // Past Second's east edge at x = 50, so in neither box.
    MoveTo(player, 200);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(In(player), District::First);
    MoveTo(player, 30);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(In(player), District::Second);
}

TEST_F(DistrictFixture, ATrackedNonPlayerChangesSilently) {
    const Entity car = Tracked(false, 0, District::First);
    MoveTo(car, 10);
    Host::LogCapture log;
    EXPECT_FALSE(Frame());
    EXPECT_EQ(In(car), District::Second);
    // The district did change, yet nothing at all was logged.
    EXPECT_EQ(log.Text(), "");
}

} // namespace
