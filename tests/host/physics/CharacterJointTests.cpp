// Two boxes, one hanging from the other by a character joint: the joint
// keeps them together and within its swing limit however the bodies are
// switched, its two boxes never collide although they overlap, and it ends
// and comes back with its bodies.
#include "host/physics/BoxCollider.h"
#include "host/physics/CharacterJoint.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace Host;

namespace {

constexpr float kSwingLimit = 30.0f;

struct Collisions : Behaviour {
    int entered = 0;
    void OnCollisionEnter(const Collision&) override { ++entered; }
};

struct JointChain : ::testing::Test {
    Engine engine;
    PhysicsScene physics{engine};
    Scene& scene = engine.GetScene();
    SceneObject* upper = nullptr;
    SceneObject* lower = nullptr;
    CharacterJoint* joint = nullptr;
    Collisions* lowerHits = nullptr;

    void SetUp() override {
        upper = &scene.CreateObject("Upper");
        upper->GetTransform().SetPosition(Vector3(0, 3, 0));
        upper->AddBehaviour<Rigidbody>().SetKinematic(true);
        upper->AddBehaviour<BoxCollider>().SetSize(Vector3(0.4f, 1, 0.4f));
        lower = &scene.CreateObject("Lower", upper);
        lower->GetTransform().SetLocalPosition(Vector3(0, -1, 0));
        lower->AddBehaviour<Rigidbody>().SetMass(5);
        // Taller than the gap: it reaches 0.1 m into the upper box.
        lower->AddBehaviour<BoxCollider>().SetSize(Vector3(0.4f, 1.2f, 0.4f));
        lowerHits = &lower->AddBehaviour<Collisions>();
        joint = &lower->AddBehaviour<CharacterJoint>();
        joint->connectedBody = upper->GetHandle<Rigidbody>();
        // Anchor at the top of the lower box; twist about its length.
        CharacterJointDesc desc;
        desc.anchor = Vector3(0, 0.5f, 0);
        desc.axis = Vector3(0, 1, 0);
        desc.swingAxis = Vector3(1, 0, 0);
        desc.lowTwistLimit = -10;
        desc.highTwistLimit = 10;
        desc.swing1Limit = desc.swing2Limit = kSwingLimit;
        joint->SetDesc(desc);
        Run(1);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.RunFrame(0.02);
    }
    float SwingDegrees() const {
        float c = std::clamp(glm::dot(lower->GetTransform().Up(), upper->GetTransform().Up()), -1.0f, 1.0f);
        return glm::degrees(std::acos(c));
    }
    float AnchorGap() const {
        return glm::length(lower->GetTransform().TransformPoint(Vector3(0, 0.5f, 0)) -
                           upper->GetTransform().TransformPoint(Vector3(0, -0.5f, 0)));
    }
    // Pushes the lower box sideways and watches it swing for a second.
    void PushAndHold(const char* after) {
        SCOPED_TRACE(after);
        lower->GetBehaviour<Rigidbody>()->SetVelocity(Vector3(8, 0, 0)); // swings about z only
        float widest = 0;
        for (int i = 0; i < 50; ++i) {
            Run(1);
            widest = std::max(widest, SwingDegrees());
            ASSERT_LT(AnchorGap(), 0.05f) << "frame " << i;
        }
        EXPECT_GT(widest, kSwingLimit * 0.5f) << "the push did not swing it";
        EXPECT_LT(widest, kSwingLimit + 4.0f);
        EXPECT_NE(joint->Id(), kNoId);
        EXPECT_EQ(physics.World().JointCount(), 1);
        EXPECT_EQ(lowerHits->entered, 0) << "the jointed boxes collided";
    }
};

} // namespace

TEST_F(JointChain, HoldsItsLimitThroughKinematicAndDetectionSwitches) {
    ASSERT_NE(joint->Id(), kNoId);
    Rigidbody& top = *upper->GetBehaviour<Rigidbody>();
    Rigidbody& bottom = *lower->GetBehaviour<Rigidbody>();
    const struct {
        const char* name;
        std::function<void()> flip;
    } switches[] = {
        {"nothing switched", [] {}},
        {"lower kinematic and back",
         [&] {
             bottom.SetKinematic(true);
             Run(2);
             bottom.SetKinematic(false);
         }},
        {"upper dynamic and back",
         [&] {
             top.SetKinematic(false);
             top.SetKinematic(true);
         }},
        {"detection off and on",
         [&] {
             bottom.SetDetectCollisions(false);
             top.SetDetectCollisions(false);
             Run(2);
             bottom.SetDetectCollisions(true);
             top.SetDetectCollisions(true);
         }},
        {"animated bones, out of the step, and back",
         [&] {
             bottom.SetKinematic(true);
             for (Rigidbody* b : {&top, &bottom}) b->SetDetectCollisions(false);
             for (SceneObject* o : {upper, lower}) o->GetBehaviour<BoxCollider>()->SetEnabled(false);
             Run(2);
             EXPECT_FALSE(physics.World().InStep(bottom.Id()));
             for (SceneObject* o : {upper, lower}) o->GetBehaviour<BoxCollider>()->SetEnabled(true);
             for (Rigidbody* b : {&top, &bottom}) b->SetDetectCollisions(true);
             bottom.SetKinematic(false);
         }},
    };
    for (const auto& s : switches) {
        s.flip();
        PushAndHold(s.name);
    }
}

TEST_F(JointChain, EndsWithABodyAndComesBackInTheSameRelation) {
    Rigidbody& top = *upper->GetBehaviour<Rigidbody>();
    const JointId first = joint->Id();
    top.SetEnabled(false);
    EXPECT_EQ(joint->Id(), kNoId);
    EXPECT_FALSE(physics.World().JointExists(first));
    Run(5); // the lower box falls free meanwhile
    EXPECT_GT(AnchorGap(), 0.05f);
    // Put back where it hung and bring the body back: the same joint again.
    lower->GetTransform().SetLocalPosition(Vector3(0, -1, 0));
    lower->GetTransform().SetLocalRotation(IdentityQuaternion());
    lower->GetBehaviour<Rigidbody>()->SetVelocity(Vector3(0.0f));
    top.SetEnabled(true);
    lowerHits->entered = 0; // it touched the upper box while free
    Run(1);
    EXPECT_NE(joint->Id(), kNoId);
    PushAndHold("remade");
    joint->SetEnabled(false);
    EXPECT_EQ(physics.World().JointCount(), 0);
}
