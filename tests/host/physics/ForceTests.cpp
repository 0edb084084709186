#include "PhysicsTestUtil.h"

#include "host/physics/ExplosionForce.h"

#include <gtest/gtest.h>

using namespace Host;
using namespace Host::Test;

TEST(Forces, FourModesMatchTheirFormulas) {
    const float mass = 4.0f, dt = 0.02f;
    const Vector3 v(2, 0, 0);
    struct Case {
        ForceMode mode;
        Vector3 expectedDv;
        bool atOnce;
    };
    const Case cases[] = {
        {ForceMode::Force, v / mass * dt, false},
        {ForceMode::Acceleration, v * dt, false},
        {ForceMode::Impulse, v / mass, true},
        {ForceMode::VelocityChange, v, true},
    };
    for (const Case& c : cases) {
        for (bool atPosition : {false, true}) {
            PhysicsWorld w;
            w.SetGravity(Vector3(0.0f));
            w.SetFixedDeltaTime(dt);
            BodyId b = MakeBall(w, Vector3(0, 0, 0), 0.5f, mass);
            if (atPosition)
                w.AddForceAtPosition(b, v, Vector3(0.0f), c.mode); // at the centre: no spin
            else
                w.AddForce(b, v, c.mode);
            if (c.atOnce) {
                EXPECT_NEAR(w.GetVelocity(b).x, c.expectedDv.x, 1e-5f);
            }
            w.Step();
            EXPECT_NEAR(w.GetVelocity(b).x, c.expectedDv.x, 1e-5f) << int(c.mode);
            w.Step(); // forces last one step only
            EXPECT_NEAR(w.GetVelocity(b).x, c.expectedDv.x, 1e-5f) << int(c.mode);
        }
    }
}

TEST(Forces, ForceOffCentreSpinsAndTorqueAsAccelerationIgnoresInertia) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    BodyId b = w.CreateBody(At(0, 0, 0), 3.0f);
    w.AttachCollider(w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1, 2, 4))), b, {});
    w.SetAngularDrag(b, 0.0f);
    w.AddTorque(b, Vector3(0, 5, 0), ForceMode::Acceleration);
    w.Step();
    EXPECT_NEAR(w.GetAngularVelocity(b).y, 5.0f * w.FixedDeltaTime(), 1e-4f);

    BodyId c = MakeBall(w, Vector3(10, 0, 0));
    w.AddForceAtPosition(c, Vector3(0, 0, 1), Vector3(11, 0, 0), ForceMode::Impulse);
    EXPECT_NEAR(w.GetVelocity(c).z, 1.0f, 1e-5f);
    EXPECT_LT(w.GetAngularVelocity(c).y, -0.1f); // +z push at +x turns about -y (left-handed frame, right-hand math)
}

TEST(Forces, ExplosionFormulaTable) {
    struct Case {
        const char* name;
        Vector3 body;
        float force;
        Vector3 centre;
        float radius;
        float up;
        bool hits;
        Vector3 expected;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"half way, linear falloff", Vector3(5, 0, 0), 100, Vector3(0.0f), 10, 0, true, Vector3(50, 0, 0)},
        {"at the rim", Vector3(10, 0, 0), 100, Vector3(0.0f), 10, 0, true, Vector3(0.0f)},
        {"outside", Vector3(10.5f, 0, 0), 100, Vector3(0.0f), 10, 0, false, Vector3(0.0f)},
        {"radius 0: full force anywhere", Vector3(0, 0, 50), 100, Vector3(0.0f), 0, 0, true, Vector3(0, 0, 100)},
        {"upwards modifier lowers the centre", Vector3(5, 0, 0), 100, Vector3(0.0f), 10, 5, true,
         Vector3(50 * s, 50 * s, 0)},
        {"on the centre: straight up", Vector3(0.0f), 100, Vector3(0.0f), 10, 0, true, Vector3(0, 100, 0)},
    };
    for (const Case& c : cases) {
        auto f = ExplosionForceAt(c.body, c.force, c.centre, c.radius, c.up);
        ASSERT_EQ(f.has_value(), c.hits) << c.name;
        if (f) {
            EXPECT_NEAR(glm::length(*f - c.expected), 0.0f, 1e-3f) << c.name;
        }
    }
}

TEST(Forces, ExplosionOnABodyUsesTheFormulaAndTheMode) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    BodyId b = MakeBall(w, Vector3(0, 0, 4), 0.5f, 2.0f);
    w.AddExplosionForce(b, 10.0f, Vector3(0.0f), 8.0f, 0.0f, ForceMode::Impulse);
    // Measured from the ball's near side, 3.5 from the centre.
    EXPECT_NEAR(w.GetVelocity(b).z, 10.0f * (1.0f - 3.5f / 8.0f) / 2.0f, 1e-5f);
    BodyId far = MakeBall(w, Vector3(0, 0, 20));
    w.AddExplosionForce(far, 10.0f, Vector3(0.0f), 8.0f, 0.0f, ForceMode::VelocityChange);
    EXPECT_EQ(w.GetVelocity(far), Vector3(0.0f));
}

// A long box turned 45 degrees about y, its near end 1 from the blast and
// its centre 3 away, the blast a little off its axis: the push is measured from the near end (inside a
// radius of 2 the centre would get nothing) and, pushed there, it turns.
TEST(Forces, ExplosionReachesAnOrientedBoxByItsNearEndAndTurnsIt) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    const Quaternion turned = glm::angleAxis(glm::radians(45.0f), Vector3(0, 1, 0));
    const Vector3 along = turned * Vector3(1, 0, 0);
    BodyId b = w.CreateBody(Pose{along * 3.0f, turned});
    ColliderId c = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(4, 0.5f, 0.5f)));
    w.AttachCollider(c, b, {});
    w.SetAngularDrag(b, 0.0f);
    const Vector3 beside = turned * Vector3(0, 0, 0.2f); // off the box's axis
    w.AddExplosionForce(b, 10.0f, beside, 2.0f, 0.0f, ForceMode::Impulse);
    EXPECT_GT(glm::dot(w.GetVelocity(b), along), 0.1f) << "pushed away from the blast";
    EXPECT_GT(glm::length(w.GetAngularVelocity(b)), 0.01f) << "pushed off its centre, it turns";
    // A trigger on the body is not a part it can be reached by.
    BodyId far = MakeBall(w, Vector3(0, 0, 6), 0.5f);
    ColliderId trigger = w.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 5.5f));
    w.SetTrigger(trigger, true);
    w.AttachCollider(trigger, far, {});
    w.AddExplosionForce(far, 10.0f, Vector3(0.0f), 3.0f, 0.0f, ForceMode::VelocityChange);
    EXPECT_EQ(w.GetVelocity(far), Vector3(0.0f));
}

TEST(Forces, CentreOfMassMovesThePivotButNotThePose) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    BodyId b = w.CreateBody(At(3, 0, 0));
    ColliderId c = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(2, 1, 1)));
    w.AttachCollider(c, b, {});
    w.SetAngularDrag(b, 0.0f);
    w.SetCenterOfMass(b, Vector3(1, 0, 0));
    EXPECT_EQ(w.GetBodyPose(b).position, Vector3(3, 0, 0));
    EXPECT_NEAR(w.GetBounds(c).center.x, 3.0f, 1e-5f);                               // the shape did not move
    w.AddForceAtPosition(b, Vector3(0, 0, 1), Vector3(4, 0, 0), ForceMode::Impulse); // at the centre of mass
    EXPECT_NEAR(glm::length(w.GetAngularVelocity(b)), 0.0f, 1e-6f);
    w.AddForceAtPosition(b, Vector3(0, 0, 1), Vector3(3, 0, 0), ForceMode::Impulse); // at the origin: spins
    EXPECT_GT(glm::length(w.GetAngularVelocity(b)), 0.1f);
    Steps(w, 10);
    // It turns about the centre of mass: that point moves straight on.
    Pose p = w.GetBodyPose(b);
    Vector3 com = p.position + p.rotation * Vector3(1, 0, 0);
    EXPECT_NEAR(com.x, 4.0f, 1e-3f);
    EXPECT_NEAR(com.z, w.GetVelocity(b).z * 10 * w.FixedDeltaTime(), 1e-3f);
}
