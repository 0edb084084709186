/*
 * Runs small request systems against a real scene and physics world. A test attaches a request
 * component to an entity that is linked to a scene object, runs frames, then checks the object and
 * whether the request is still there. Most requests vanish once fulfilled, while others wait or
 * follow a target. Each frame runs the engine first and the systems second, so what a system asks
 * of the physics or of object destruction may show only in the next engine frame.
 */
#include "core/bridge/EntityObjectComps.h"
#include "core/systems/AddForceSystem.h"
#include "core/systems/ChangeLayerSystem.h"
#include "core/systems/ChangeTransformSystem.h"
#include "core/systems/CopyTransformSystem.h"
#include "core/systems/ImpactSystem.h"
#include "core/systems/LerpTransformSystem.h"
#include "core/systems/ObjectRequestComps.h"
#include "core/systems/RemoveMeshCollidersSystem.h"
#include "host/ecs/Systems.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/SphereCollider.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;

namespace {

// The declaration order matters: physics, scene and time come from the engine, and the systems are
// built on the world, so each must follow what it uses.
struct CommonFixture : ::testing::Test {
    Host::Engine engine;
    Host::PhysicsScene physics{engine};
    Host::Scene& scene = engine.GetScene();
    Host::Time& time = engine.GetTime();
    Host::Ecs::World world;
    Host::Ecs::Systems systems{world};

    void SetUp() override {
        // Without gravity, the velocities measured in the tests come from the requested forces
        // alone.
        physics.World().SetGravity(Vector3(0.0f));
        // The injected time must be there before Init, and it is the engine's own, so the systems
        // see the delta of the frame just run.
        systems.Inject(time);
        systems.Add<ChangeLayerSystem>();
        systems.Add<CopyTransformSystem>();
        systems.Add<ChangeTransformSystem>();
        systems.Add<LerpTransformSystem>();
        systems.Add<RemoveMeshCollidersSystem>();
        systems.Add<AddForceSystem>();
        systems.Add<ImpactSystem>();
        systems.Init();
    }
    Host::Ecs::Entity EntityFor(Host::SceneObject& object) {
        Host::Ecs::Entity e = world.NewEntity();
        // The systems reach the scene object through this component; the handle lets them notice
        // when the object has been destroyed.
        world.GetPool<GameObjectComp>().Add(e).GameObject = object.Handle();
        return e;
    }
    // One frame of `dt`: the engine's frame (time, physics), then the systems.
    void Frame(double dt = 0.1) {
        engine.RunFrame(dt);
        systems.Run();
    }
    template <class T>
    bool Has(Host::Ecs::Entity e) {
        return world.GetPool<T>().Has(e);
    }
};

} // namespace

TEST_F(CommonFixture, ChangeLayerWaitsItsTimeAndLeavesChildren) {
    Host::SceneObject& prop = scene.CreateObject("Prop");
    Host::SceneObject& child = scene.CreateObject("Child", &prop);
    Host::Ecs::Entity e = EntityFor(prop);
    // Layer 9 after 0.25 s: the runs add up to 0.1 and 0.2, still too short, then 0.3, which
    // triggers the change.
    world.GetPool<ChangeLayerComp>().Add(e) = {9, 0.25f};
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(prop.Layer(), 0);
    Frame(0.1); // 0.3 s accumulated
    EXPECT_EQ(prop.Layer(), 9);
    EXPECT_EQ(child.Layer(), 0);
    EXPECT_FALSE(Has<ChangeLayerComp>(e));

    Host::Ecs::Entity now = EntityFor(child);
    world.GetPool<ChangeLayerComp>().Add(now) = {3, 0.0f};
    Frame(0.1);
    EXPECT_EQ(child.Layer(), 3); // a time of 0 changes in the first run
}

TEST_F(CommonFixture, CopyTransformFollowsUntilTheTargetIsGone) {
    Host::SceneObject& leader = scene.CreateObject("Leader");
    Host::SceneObject& follower = scene.CreateObject("Follower");
    Host::SceneObject& idle = scene.CreateObject("Idle");
    leader.GetTransform().SetPosition(Vector3(1, 2, 3));
    leader.GetTransform().SetEulerAngles(Vector3(0, 90, 0));
    Host::Ecs::Entity e = EntityFor(follower);
    // The first flag copies the position and the second the rotation, so the follower moves to the
    // leader but keeps its own heading.
    world.GetPool<CopyTransformComp>().Add(e) = {leader.Handle(), true, false};
    Host::Ecs::Entity still = EntityFor(idle);
    // With both flags off nothing is copied, yet the component stays as long as the leader exists.
    world.GetPool<CopyTransformComp>().Add(still) = {leader.Handle(), false, false};
    Frame();
    EXPECT_EQ(follower.GetTransform().Position(), Vector3(1, 2, 3));
    EXPECT_NEAR(follower.GetTransform().EulerAngles().y, 0.0f, 1e-3f);
    EXPECT_EQ(idle.GetTransform().Position(), Vector3(0.0f));
    EXPECT_TRUE(Has<CopyTransformComp>(still));
    scene.Destroy(leader);
    Frame(); // the leader is gone at the end of that frame
    Frame();
    EXPECT_FALSE(Has<CopyTransformComp>(e));
    // Losing the leader ends the following but leaves the follower at the last copied position.
    EXPECT_EQ(follower.GetTransform().Position(), Vector3(1, 2, 3));
}

TEST_F(CommonFixture, ScaleAndLerpRequests) {
    Host::SceneObject& target = scene.CreateObject("Target");
    Host::Ecs::Entity scaled = EntityFor(target);
    world.GetPool<ChangeTransformScaleComp>().Add(scaled).Scale = Vector3(2, 3, 4);
    Host::SceneObject& jumper = scene.CreateObject("Jumper");
    Host::Ecs::Entity jump = EntityFor(jumper);
    // The fields are start, end, duration and the time already elapsed.
    world.GetPool<LerpTransformComp>().Add(jump) = {Vector3(0.0f), Vector3(5, 0, 0), 0.0f, 0.0f};
    Host::SceneObject& glider = scene.CreateObject("Glider");
    Host::Ecs::Entity glide = EntityFor(glider);
    world.GetPool<LerpTransformComp>().Add(glide) = {Vector3(0.0f), Vector3(0, 0, 10), 0.4f, 0.0f};
    Frame(0.1);
    EXPECT_EQ(target.GetTransform().LocalScale(), Vector3(2, 3, 4));
    EXPECT_FALSE(Has<ChangeTransformScaleComp>(scaled));
    EXPECT_EQ(jumper.GetTransform().Position(), Vector3(5, 0, 0)); // LerpTime 0 jumps at once
    EXPECT_FALSE(Has<LerpTransformComp>(jump));
    EXPECT_EQ(glider.GetTransform().Position(), Vector3(0.0f)); // progress 0 this run
    for (int i = 0; i < 3; ++i) Frame(0.1);
    // Each run places the object first and then advances the time, so the fourth run sees 0.3 of
    // 0.4 s: three quarters of 10 is 7.5.
    EXPECT_NEAR(glider.GetTransform().Position().z, 7.5f, 1e-3f);
    EXPECT_TRUE(Has<LerpTransformComp>(glide));
    Frame(0.1); // progress reached 1: the end exactly, then removed
    EXPECT_NEAR(glider.GetTransform().Position().z, 10.0f, 1e-4f);
    EXPECT_FALSE(Has<LerpTransformComp>(glide));
}

TEST_F(CommonFixture, ForcesWaitForABodyImpactsDoNot) {
    Host::SceneObject& crate = scene.CreateObject("Crate");
    Host::Ecs::Entity e = EntityFor(crate);
    world.GetPool<AddForceComp>().Add(e) = {Vector3(0, 0, 4), Host::ForceMode::Impulse};
    world.GetPool<ImpactComp>().Add(e).Force = Vector3(1, 0, 0);
    // The crate has no rigid body yet: the force request is kept for later, while the impact is
    // dropped for good.
    Frame();
    EXPECT_TRUE(Has<AddForceComp>(e));
    EXPECT_FALSE(Has<ImpactComp>(e));

    Host::Rigidbody& body = crate.AddBehaviour<Host::Rigidbody>();
    body.SetMass(2.0f);
    crate.AddBehaviour<Host::BoxCollider>();
    Frame(1.0 / 50.0);
    EXPECT_FALSE(Has<AddForceComp>(e));
    EXPECT_NEAR(body.Velocity().z, 2.0f, 1e-4f); // 4 N s on 2 kg, once
    Frame(1.0 / 50.0);
    // A second frame at the same speed shows that the impulse was not applied again.
    EXPECT_NEAR(body.Velocity().z, 2.0f, 1e-4f);

    world.GetPool<ImpactComp>().Add(e).Force = Vector3(100, 0, 0);
    // The system runs after this frame's physics, so the velocity changes only in the following
    // frame.
    Frame(1.0 / 50.0); // the force acts in the next step
    Frame(1.0 / 50.0);
    // An impact is a force lasting one physics step: 100 N on 2 kg for 0.02 s gives 1 m/s.
    EXPECT_NEAR(body.Velocity().x, 100.0f / 2.0f * 0.02f, 1e-3f);
}

TEST_F(CommonFixture, MeshCollidersOfActiveDescendantsAreRemoved) {
    Host::SceneObject& car = scene.CreateObject("Car");
    car.AddBehaviour<Host::MeshCollider>();
    car.AddBehaviour<Host::BoxCollider>();
    Host::SceneObject& body = scene.CreateObject("Body", &car);
    body.AddBehaviour<Host::MeshCollider>();
    // Created inactive, so the search for colliders passes over it and its mesh collider survives.
    Host::SceneObject& hidden = scene.CreateObject("Hidden", &car, false);
    hidden.AddBehaviour<Host::MeshCollider>();
    Host::Ecs::Entity e = EntityFor(car);
    // One request on the root covers the whole hierarchy below it; only mesh colliders are
    // affected, so the box collider stays.
    world.GetPool<RemoveMeshCollidersComp>().Add(e);
    Frame();
    // The systems ran after the last engine frame, so the removal they asked for needs one more
    // engine frame to take effect.
    engine.RunFrame(0.02); // destroyed at the end of the frame
    EXPECT_EQ(car.GetBehaviour<Host::MeshCollider>(), nullptr);
    EXPECT_NE(car.GetBehaviour<Host::BoxCollider>(), nullptr);
    EXPECT_EQ(body.GetBehaviour<Host::MeshCollider>(), nullptr);
    EXPECT_NE(hidden.GetBehaviour<Host::MeshCollider>(), nullptr);
    EXPECT_FALSE(Has<RemoveMeshCollidersComp>(e));
}
