/*
 * Checks the hooks that may rewrite contact points while the world steps. Every test starts from a
 * fresh world with a ball above a floor, both fully bouncy, and installs its hooks before the
 * steps they should affect. The ball's height or velocity afterwards shows whether a change took
 * hold.
 */
#include "PhysicsTestUtil.h"

#include "host/log/Log.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Host;
using namespace Host::Test;

namespace {

// A bouncy ball dropped on a flagged floor.
struct BounceScene : ::testing::Test {
    // Hooks capture locals of the test by reference, so this world must not be stepped after the
    // test body has ended.
    PhysicsWorld w;
    ColliderId floor, ballCollider;
    BodyId ball;
    void SetUp() override {
        floor = MakeFloor(w);
        ball = MakeBall(w, Vector3(0, 2, 0), 0.5f, 1.0f, &ballCollider);
        // The second number is the bounciness, which a hook reads back as 1.
        w.SetMaterial(floor, {0.5f, 1.0f});
        w.SetMaterial(ballCollider, {0.5f, 1.0f});
        w.SetModifiableContacts(floor, true);
    }
    float PeakAfterFirstBounce() {
        bool bounced = false;
        float peak = -100.0f;
        for (int i = 0; i < 150; ++i) {
            w.Step();
            float vy = w.GetVelocity(ball).y;
            // Stays set once the ball has risen faster than 0.5, so the drop height of 2 never
            // counts as the peak. Without a bounce the result stays -100.
            bounced |= vy > 0.5f;
            if (bounced) peak = std::max(peak, w.GetBodyPose(ball).position.y);
        }
        return peak;
    }
};

} // namespace

TEST_F(BounceScene, WithoutHooksTheBallBounces) { EXPECT_GT(PeakAfterFirstBounce(), 1.5f); }

TEST_F(BounceScene, HookSeesFlaggedPairsBodyFirstAndCanKillTheBounce) {
    int calls = 0;
    bool orientationOk = true;
    w.AddContactModifyHook([&](std::span<ModifiableContactPair> pairs) {
        ++calls;
        for (ModifiableContactPair& p : pairs) {
            // The floor is a collider without a body, hence kNoId on the other side.
            orientationOk &= p.bodyInstanceId == ball && p.colliderInstanceId == ballCollider &&
                             p.otherColliderInstanceId == floor && p.otherBodyInstanceId == kNoId;
            for (int i = 0; i < p.contactCount(); ++i) {
                orientationOk &= p.GetNormal(i).y > 0.99f; // from the floor towards the ball
                EXPECT_FLOAT_EQ(p.GetContact(i).bounciness, 1.0f);
                p.SetBounciness(i, 0.0f);
            }
        }
    });
    EXPECT_LT(PeakAfterFirstBounce(), 0.6f);
    // The orientation flag starts true, so it means something only if the hook really ran.
    EXPECT_GT(calls, 0);
    EXPECT_TRUE(orientationOk);
}

TEST_F(BounceScene, ZeroImpulseCapLetsTheBodyPushThrough) {
    int handle = w.AddContactModifyHook([&](std::span<ModifiableContactPair> pairs) {
        for (ModifiableContactPair& p : pairs)
            for (int i = 0; i < p.contactCount(); ++i) {
                // With no impulse allowed the contact cannot hold the ball up.
                p.SetMaxImpulse(i, 0.0f);
                p.SetSeparation(i, 0.0f);
            }
    });
    Steps(w, 100);
    EXPECT_LT(w.GetBodyPose(ball).position.y, -0.5f);
    w.RemoveContactModifyHook(handle);
    EXPECT_EQ(w.ContactModifyHookCount(), 0);
}

TEST_F(BounceScene, ChangesLastOneStepAndUnflaggedPairsAreNotSeen) {
    // Captured by reference, so the test can switch the softening off while the hook stays
    // installed.
    bool soften = true;
    w.AddContactModifyHook([&](std::span<ModifiableContactPair> pairs) {
        for (ModifiableContactPair& p : pairs)
            for (int i = 0; i < p.contactCount() && soften; ++i) p.SetBounciness(i, 0.0f);
    });
    Steps(w, 60); // landed and stuck
    EXPECT_LT(w.GetBodyPose(ball).position.y, 0.6f);
    soften = false; // points the hook changed before now bounce as made
    // The ball lies still by now and needs downward speed to have something to bounce with.
    w.SetVelocity(ball, Vector3(0, -6, 0));
    float peak = PeakAfterFirstBounce();
    EXPECT_GT(peak, 1.0f);

    w.SetModifiableContacts(floor, false);
    int seen = 0;
    w.AddContactModifyHook([&](std::span<ModifiableContactPair> pairs) { seen += static_cast<int>(pairs.size()); });
    Steps(w, 100);
    EXPECT_EQ(seen, 0);
}

TEST_F(BounceScene, TargetVelocityDrivesTheContactLikeABelt) {
    w.SetMaterial(floor, {1.0f, 0.0f});
    w.SetMaterial(ballCollider, {1.0f, 0.0f});
    // With rotation free, part of the drive at the contact would go into spinning the ball.
    w.SetConstraints(ball, RigidbodyConstraints::FreezeRotation);
    w.AddContactModifyHook([&](std::span<ModifiableContactPair> pairs) {
        for (ModifiableContactPair& p : pairs)
            for (int i = 0; i < p.contactCount(); ++i) p.SetTargetVelocity(i, Vector3(2, 0, 0)); // ball minus floor
    });
    Steps(w, 150);
    EXPECT_NEAR(w.GetVelocity(ball).x, 2.0f, 0.2f);
}

TEST_F(BounceScene, AThrowingHookIsLoggedAndTheStepGoesOn) {
    Host::LogCapture log;
    w.AddContactModifyHook([](std::span<ModifiableContactPair>) { throw std::runtime_error("bad hook"); });
    Steps(w, 100);
    // The exception must end in the log and not escape from the step.
    EXPECT_TRUE(log.Contains("bad hook"));
    EXPECT_GT(w.GetBodyPose(ball).position.y, 0.4f); // still on the floor
}
