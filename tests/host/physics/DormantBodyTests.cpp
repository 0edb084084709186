// Kinematic bodies that can touch nothing (an animated ragdoll's bones) are
// left out of Bullet's step, and whatever keeps one able to touch or push
// something keeps it in. Out of the step a body still moves when told, still
// gets the velocity of its moves, and comes back into the step exactly as a
// body that never left it. In a scene such a body is not synced with its
// object; it comes back where its object is, before any step.
#include "PhysicsTestUtil.h"

#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace Host;
using namespace Host::Test;

namespace {

// A bone hanging from a hips body by a joint, both kinematic and detecting
// nothing, without colliders: an animated ragdoll's two bodies.
struct Bones {
    BodyId hips = kNoId;
    BodyId limb = kNoId;
    JointId joint = kNoId;

    explicit Bones(PhysicsWorld& w) {
        hips = w.CreateBody(At(0, 2, 0), 10.0f);
        limb = w.CreateBody(At(0, 1.5f, 0), 3.0f);
        for (BodyId b : {hips, limb}) {
            w.SetDetectCollisions(b, false);
            w.SetKinematic(b, true);
        }
        CharacterJointDesc desc;
        desc.anchor = Vector3(0, 0.25f, 0);
        desc.axis = Vector3(0, 1, 0);
        joint = w.CreateCharacterJoint(limb, hips, desc);
    }
    // Each step the animation carries both along x and swings the limb.
    void Animate(PhysicsWorld& w, int steps) {
        for (int i = 0; i < steps; ++i, ++_frame) {
            const float x = 0.03f * static_cast<float>(_frame);
            w.MoveBody(hips, At(x, 2, 0));
            w.MoveBody(limb, {Vector3(x, 1.5f, 0.01f * static_cast<float>(_frame)),
                              glm::angleAxis(0.02f * static_cast<float>(_frame), Vector3(0, 0, 1))});
            w.Step();
        }
    }
    void Release(PhysicsWorld& w) {
        for (BodyId b : {hips, limb}) w.SetKinematic(b, false);
    }

private:
    int _frame = 1;
};

} // namespace

TEST(DormantBody, OnlyBodiesThatCanTouchNothingLeaveTheStep) {
    const struct {
        const char* name;
        std::function<void(PhysicsWorld&, Bones&)> change;
        bool inStep;
    } cases[] = {
        {"animated bones", [](PhysicsWorld&, Bones&) {}, false},
        {"detecting collisions", [](PhysicsWorld& w, Bones& b) { w.SetDetectCollisions(b.limb, true); }, true},
        {"with a solid collider",
         [](PhysicsWorld& w, Bones& b) {
             w.AttachCollider(w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(0.2f, 0.5f, 0.2f))), b.limb, {});
         },
         true},
        {"carrying a trigger",
         [](PhysicsWorld& w, Bones& b) {
             const ColliderId trigger = w.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 0.3f));
             w.SetTrigger(trigger, true);
             w.AttachCollider(trigger, b.limb, {});
         },
         true},
        {"with its collider disabled",
         [](PhysicsWorld& w, Bones& b) {
             const ColliderId box = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(0.2f, 0.5f, 0.2f)));
             w.AttachCollider(box, b.limb, {});
             w.SetEnabled(box, false);
         },
         false},
        {"jointed to a dynamic body", [](PhysicsWorld& w, Bones& b) { w.SetKinematic(b.hips, false); }, true},
        {"dynamic", [](PhysicsWorld& w, Bones& b) { w.SetKinematic(b.limb, false); }, true},
        {"its joint to a dynamic body gone",
         [](PhysicsWorld& w, Bones& b) {
             w.SetKinematic(b.hips, false);
             w.DestroyJoint(b.joint);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        Bones bones(w);
        ASSERT_FALSE(w.InStep(bones.limb));
        c.change(w, bones);
        EXPECT_EQ(w.InStep(bones.limb), c.inStep);
        bones.Animate(w, 3);
        EXPECT_EQ(w.InStep(bones.limb), c.inStep);
    }
}

// The same bones in two worlds: in one they detect collisions (and so stay
// in the step), in the other not. Animated alike, they move alike, with the
// same velocities, and turned dynamic they fall alike from there.
TEST(DormantBody, ComesBackIntoTheStepAsIfItHadNeverLeft) {
    PhysicsWorld outWorld, inWorld;
    Bones out(outWorld), in(inWorld);
    for (BodyId b : {in.hips, in.limb}) inWorld.SetDetectCollisions(b, true);
    ASSERT_FALSE(outWorld.InStep(out.limb));
    ASSERT_TRUE(inWorld.InStep(in.limb));
    out.Animate(outWorld, 20);
    in.Animate(inWorld, 20);
    EXPECT_EQ(outWorld.GetBodyPose(out.limb).position, inWorld.GetBodyPose(in.limb).position);
    EXPECT_EQ(outWorld.GetVelocity(out.limb), inWorld.GetVelocity(in.limb));
    EXPECT_EQ(outWorld.GetAngularVelocity(out.limb), inWorld.GetAngularVelocity(in.limb));
    EXPECT_NEAR(outWorld.GetVelocity(out.hips).x, 1.5f, 1e-3f) << "moved by the animation";
    // Held still: the first step still sees the last move, the next none.
    for (int i = 0; i < 2; ++i) {
        outWorld.Step();
        inWorld.Step();
        EXPECT_EQ(outWorld.GetVelocity(out.limb), inWorld.GetVelocity(in.limb)) << "still for " << i + 1;
    }
    EXPECT_EQ(outWorld.GetVelocity(out.limb), Vector3(0.0f));
    out.Animate(outWorld, 1);
    in.Animate(inWorld, 1);

    out.Release(outWorld);
    in.Release(inWorld);
    EXPECT_TRUE(outWorld.InStep(out.limb));
    EXPECT_TRUE(outWorld.JointExists(out.joint));
    for (int i = 0; i < 30; ++i) {
        outWorld.Step();
        inWorld.Step();
    }
    for (BodyId b : {out.hips, out.limb}) {
        EXPECT_EQ(outWorld.GetBodyPose(b).position, inWorld.GetBodyPose(b).position);
        EXPECT_EQ(outWorld.GetVelocity(b), inWorld.GetVelocity(b));
    }
    // The joint held the falling limb to the hips.
    const Vector3 anchor =
        outWorld.GetBodyPose(out.limb).position + outWorld.GetBodyPose(out.limb).rotation * Vector3(0, 0.25f, 0);
    EXPECT_LT(glm::length(anchor - (outWorld.GetBodyPose(out.hips).position + Vector3(0, -0.25f, 0))), 0.05f);
}

// A bone under a walker that the scene moves: out of the step its body
// stays behind, its Rigidbody answers with the bone's pose, and switched on
// it comes into the step where the bone is, at rest, before any step.
TEST(DormantBody, ComesBackWhereItsObjectIs) {
    Engine engine;
    PhysicsScene physics{engine};
    SceneObject& walker = engine.GetScene().CreateObject("Walker");
    SceneObject& bone = engine.GetScene().CreateObject("Bone", &walker);
    bone.GetTransform().SetLocalPosition(Vector3(0, 1, 0));
    auto& body = bone.AddBehaviour<Rigidbody>();
    body.SetKinematic(true);
    body.SetDetectCollisions(false);
    auto& box = bone.AddBehaviour<BoxCollider>();
    box.SetSize(Vector3(0.4f));
    box.SetEnabled(false);
    engine.RunFrame(0.02);
    ASSERT_FALSE(physics.World().InStep(body.Id()));
    for (int i = 1; i <= 10; ++i) {
        walker.GetTransform().SetPosition(Vector3(0.5f * static_cast<float>(i), 0, 0));
        engine.RunFrame(0.02);
    }
    EXPECT_EQ(physics.World().GetBodyPose(body.Id()).position, Vector3(0, 1, 0)) << "not synced while out";
    EXPECT_EQ(body.Position(), Vector3(5, 1, 0));

    walker.GetTransform().SetPosition(Vector3(6, 0, 0));
    box.SetEnabled(true);
    ASSERT_TRUE(physics.World().InStep(body.Id()));
    EXPECT_EQ(physics.World().GetBodyPose(body.Id()).position, Vector3(6, 1, 0));
    RaycastHit hit;
    EXPECT_TRUE(physics.World().Raycast(Vector3(6, 1, -5), Vector3(0, 0, 1), hit, 10.0f));
    EXPECT_EQ(hit.collider, box.InstanceId());
    engine.RunFrame(0.02);
    EXPECT_EQ(physics.World().GetVelocity(body.Id()), Vector3(0.0f)) << "no velocity from the jump";
}
