/*
 * Runs small physics scenes and checks the enter, stay and exit events that the world reports for
 * pairs of colliders. Each test builds its own PhysicsWorld, places or moves things, calls Step
 * and then reads StepEvents(), which holds the events of the latest step alone, so totals are
 * summed inside the step loops. Covered are which pairs may report at all, what a collision record
 * tells either side, and how a pair ends when one side moves off, is destroyed, disabled or
 * changed.
 */
#include "PhysicsTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace Host;
using namespace Host::Test;

namespace {

// The pair is matched in order, so swapped ids count as zero. Trigger events have the trigger as
// a; collisions have the lower id as a, in these tests the collider made first.
int CountKind(const PhysicsWorld& w, PhysicsEventKind kind, ColliderId a, ColliderId b) {
    return static_cast<int>(std::count_if(w.StepEvents().begin(), w.StepEvents().end(), [&](const PhysicsEvent& e) {
        return e.kind == kind && e.a == a && e.b == b;
    }));
}

} // namespace

TEST(PhysicsEvents, TriggerReportsEnterOnceStayEachStepExitOnce) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    ColliderId zone = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(2.0f)), At(0, 0, 0));
    w.SetTrigger(zone, true);
    ColliderId ballCollider;
    BodyId ball = MakeBall(w, Vector3(-3, 0, 0), 0.5f, 1.0f, &ballCollider);
    w.SetVelocity(ball, Vector3(5, 0, 0)); // 0.1 per step; inside for x in (-1.5, 1.5)

    int enters = 0, stays = 0, exits = 0, stepsInside = 0;
    bool exitedBeforeEnter = false;
    for (int i = 0; i < 80; ++i) {
        w.Step();
        enters += CountKind(w, PhysicsEventKind::TriggerEnter, zone, ballCollider);
        int stay = CountKind(w, PhysicsEventKind::TriggerStay, zone, ballCollider);
        EXPECT_LE(stay, 1);
        stays += stay;
        int exit = CountKind(w, PhysicsEventKind::TriggerExit, zone, ballCollider);
        exitedBeforeEnter |= exit > 0 && enters == 0;
        exits += exit;
        float x = w.GetBodyPose(ball).position.x;
        // exits is updated before this line, so the step that reports the exit is not counted,
        // while the entering step is.
        stepsInside += (enters > 0 && exits == 0) ? 1 : 0;
        for (const PhysicsEvent& e : w.StepEvents())
            EXPECT_NE(e.kind, PhysicsEventKind::CollisionEnter); // a trigger never collides
        (void)x;
    }
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(exitedBeforeEnter);
    EXPECT_EQ(stays, stepsInside - 1); // every step inside but the entering one
    EXPECT_GT(stays, 20);
    EXPECT_NEAR(w.GetVelocity(ball).x, 5.0f, 1e-4f); // passed through untouched
}

// Wall (x from 0.5 to 1.5) and ball (x from -1.5 to -0.5) both lie within the zone, which spans -2
// to 2, so only the kind of pair can explain a missing enter.
TEST(PhysicsEvents, StaticTriggerSeesKinematicBodyButNotStaticCollider) {
    PhysicsWorld w;
    ColliderId zone = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(4.0f)));
    w.SetTrigger(zone, true);
    ColliderId wall = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1.0f)), At(1, 0, 0));
    ColliderId kin;
    BodyId body = MakeBall(w, Vector3(-1, 0, 0), 0.5f, 1.0f, &kin);
    w.SetKinematic(body, true);
    w.Step();
    EXPECT_EQ(CountKind(w, PhysicsEventKind::TriggerEnter, zone, kin), 1);
    EXPECT_EQ(CountKind(w, PhysicsEventKind::TriggerEnter, zone, wall), 0);
}

// Kinematic bodies are moved, not simulated: one meets another, or a static
// wall, with no collision (nothing would push them apart); a simulated body
// still collides with either.
TEST(PhysicsEvents, KinematicBodiesCollideOnlyWithSimulatedOnes) {
    struct Case {
        const char* name;
        bool otherIsBody, otherKinematic, collides;
    };
    for (const Case c :
         {Case{"kinematic into kinematic", true, true, false}, Case{"kinematic into static", false, false, false},
          Case{"kinematic into dynamic", true, false, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.SetGravity(Vector3(0.0f));
        ColliderId other;
        if (c.otherIsBody) {
            const BodyId body = MakeBall(w, Vector3(2, 0, 0), 0.5f, 1.0f, &other);
            w.SetKinematic(body, c.otherKinematic);
        } else {
            other = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1.0f)), At(2, 0, 0));
        }
        ColliderId mover;
        const BodyId moving = MakeBall(w, Vector3(0, 0, 0), 0.5f, 1.0f, &mover);
        w.SetKinematic(moving, true);
        int collisions = 0;
        // The mover goes from x = 0 to x = 4 in steps of 0.2. The half sizes of the two shapes add
        // up to 1, so it meets the other, at x = 2, near x = 1, about the fifth step.
        for (int i = 1; i <= 20; ++i) {
            w.MoveBody(moving, At(0.2f * static_cast<float>(i), 0, 0));
            w.Step();
            // Adding up both orders spares the test from knowing which of the two has the lower
            // id.
            collisions += CountKind(w, PhysicsEventKind::CollisionEnter, mover, other) +
                          CountKind(w, PhysicsEventKind::CollisionEnter, other, mover);
        }
        EXPECT_EQ(collisions > 0, c.collides);
    }
}

// A trigger carried by a body (a zone following the player) meets a
// kinematic body and loses it, whichever of the two moves away and however
// the one carrying the trigger is simulated.
TEST(PhysicsEvents, TriggerOnABodyEntersAndLeavesAKinematicBody) {
    struct Case {
        const char* name;
        bool carrierKinematic, carMoves;
    };
    for (const Case c :
         {Case{"dynamic carrier walks off", false, false}, Case{"car moved off", false, true},
          Case{"kinematic carrier moved off", true, false}, Case{"both kinematic, car off", true, true}}) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.SetGravity(Vector3(0.0f));
        BodyId carrier = w.CreateBody(At(0, 0, 0), 70.0f);
        ColliderId own = w.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 0.3f));
        w.AttachCollider(own, carrier, Pose{});
        ColliderId zone = w.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 6.0f));
        w.SetTrigger(zone, true);
        w.AttachCollider(zone, carrier, Pose{});
        w.SetKinematic(carrier, c.carrierKinematic);
        ColliderId carCollider;
        BodyId car = MakeBall(w, Vector3(3, 0, 0), 1.0f, 1200.0f, &carCollider);
        w.SetKinematic(car, true);
        int enters = 0, exits = 0;
        // The three steps with negative i move nothing, so the enter happens at rest: the car at 3
        // is within the zone's radius of 6. The other 60 steps do the parting.
        for (int i = -3; i < 60; ++i) {
            const float x = 0.25f * static_cast<float>(i + 1);
            if (i >= 0 && c.carMoves)
                w.MoveBody(car, At(3 + x, 0, 0));
            else if (i >= 0 && c.carrierKinematic)
                w.MoveBody(carrier, At(-x, 0, 0));
            else if (i >= 0)
                w.SetVelocity(carrier, Vector3(-15, 0, 0));
            w.Step();
            enters += CountKind(w, PhysicsEventKind::TriggerEnter, zone, carCollider);
            exits += CountKind(w, PhysicsEventKind::TriggerExit, zone, carCollider);
        }
        // The pair ends at a distance of 7, the zone's 6 plus the car's 1. Being past 10 shows
        // that a missing exit is not due to too short a move.
        EXPECT_GT(Distance(w.GetBodyPose(car).position, w.GetBodyPose(carrier).position), 10.0f);
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);
    }
}

// Static colliders sleep and never pair with each other; one that is placed
// still finds, and leaves, a body asleep.
TEST(PhysicsEvents, StaticPairsReportNothingAndAPlacedStaticStillMeetsASleepingBody) {
    PhysicsWorld w;
    ColliderId floor = MakeFloor(w);
    // Half the box is 0.5, so at y = 0.49 it sinks 0.01 into the floor, whose top is at y = 0. The
    // overlap gives the check for static-only events something to catch.
    ColliderId wall = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1.0f)), At(4, 0.49f, 0));
    ColliderId zone = w.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 1.0f), At(8, 0.5f, 8));
    w.SetTrigger(zone, true);
    ColliderId ballCollider;
    BodyId ball = MakeBall(w, Vector3(0, 0.5f, 0), 0.5f, 1.0f, &ballCollider);
    auto staticOnly = [&](const PhysicsEvent& e) {
        auto isStatic = [&](ColliderId id) { return id == floor || id == wall || id == zone; };
        return isStatic(e.a) && isStatic(e.b);
    };
    for (int i = 0; i < 300 && !w.IsSleeping(ball); ++i) {
        w.Step();
        EXPECT_TRUE(std::none_of(w.StepEvents().begin(), w.StepEvents().end(), staticOnly));
    }
    ASSERT_TRUE(w.IsSleeping(ball));

    // The rows run in order on one world, and each needs the pair state left by the one before: no
    // stay without the enter, no exit without the pair.
    struct Case {
        Pose zoneAt;
        PhysicsEventKind expected;
    };
    const Case cases[] = {
        {At(0, 0.5f, 0), PhysicsEventKind::TriggerEnter}, // placed over the ball
        {At(0, 0.5f, 0), PhysicsEventKind::TriggerStay},  // left there
        {At(0.2f, 0.5f, 0), PhysicsEventKind::TriggerStay},
        {At(8, 0.5f, 8), PhysicsEventKind::TriggerExit}, // taken away
    };
    for (const Case& c : cases) {
        w.SetColliderPose(zone, c.zoneAt);
        w.Step();
        EXPECT_EQ(CountKind(w, c.expected, zone, ballCollider), 1) << static_cast<int>(c.expected);
        // One event in total also means that the sleeping ball reports no stay with the floor it
        // rests on.
        EXPECT_EQ(w.StepEvents().size(), 1u);
        EXPECT_TRUE(w.IsSleeping(ball)); // a trigger wakes nothing
    }
    w.SetStaticPairsTested(true); // the rival: static pairs are tested again
    w.Step();
    EXPECT_EQ(CountKind(w, PhysicsEventKind::CollisionEnter, floor, wall), 1);
}

TEST(PhysicsEvents, CollisionRecordCarriesContactsAndRelativeVelocityWithTheDocumentedSign) {
    PhysicsWorld w;
    ColliderId floor = MakeFloor(w);
    ColliderId ballCollider;
    BodyId ball = MakeBall(w, Vector3(0, 0.6f, 0), 0.5f, 1.0f, &ballCollider);
    w.SetVelocity(ball, Vector3(1, -4, 0));
    // Points into the world's event list. The loop ends once it is set, and the record is read in
    // full before the next step replaces the list.
    const PhysicsEvent* enter = nullptr;
    Vector3 before(0.0f);
    for (int i = 0; i < 10 && !enter; ++i) {
        // Read before the step because the contact changes the velocity during it. After the loop
        // this is the velocity with which the ball went into the step that reported the contact.
        before = w.GetVelocity(ball);
        w.Step();
        for (const PhysicsEvent& e : w.StepEvents())
            if (e.kind == PhysicsEventKind::CollisionEnter) enter = &e;
    }
    ASSERT_NE(enter, nullptr);
    ASSERT_EQ(enter->a, floor); // lower id first
    ASSERT_EQ(enter->b, ballCollider);
    // Each side has a record describing the other: collisionB is what the ball is told, so it
    // names the floor, which has no body.
    const Collision& onBall = enter->collisionB;
    EXPECT_EQ(onBall.collider, floor);
    EXPECT_EQ(onBall.body, kNoId);
    ASSERT_FALSE(onBall.contacts.empty());
    EXPECT_NEAR(onBall.contacts[0].normal.y, 1.0f, 1e-3f); // out of the floor, towards the ball
    EXPECT_NEAR(onBall.contacts[0].point.y, 0.0f, 0.05f);
    EXPECT_NEAR(onBall.contacts[0].point.x, w.GetBodyPose(ball).position.x, 0.05f);
    // other (floor, at rest) minus this (ball moving down): points up, into the ball.
    EXPECT_NEAR(onBall.relativeVelocity.y, -before.y, 1e-4f);
    EXPECT_NEAR(onBall.relativeVelocity.x, -1.0f, 1e-4f);
    // A normal of (0, 1, 0) and a relative velocity of about (-1, 4, 0) give a dot product of
    // about 4; one flipped sign would make it negative.
    EXPECT_GT(glm::dot(onBall.contacts[0].normal, onBall.relativeVelocity), 3.5f);
    EXPECT_GT(onBall.impulse.y, 0.0f);

    const Collision& onFloor = enter->collisionA;
    EXPECT_EQ(onFloor.collider, ballCollider);
    EXPECT_EQ(onFloor.body, ball);
    EXPECT_NEAR(onFloor.contacts[0].normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(onFloor.relativeVelocity.y, -onBall.relativeVelocity.y, 1e-5f);
    EXPECT_GT(glm::dot(onFloor.contacts[0].normal, onFloor.relativeVelocity), 3.5f);

    // Resting: no second enter; lifted away: one exit without contacts.
    Steps(w, 20);
    for (const PhysicsEvent& e : w.StepEvents()) EXPECT_NE(e.kind, PhysicsEventKind::CollisionEnter);
    w.SetBodyPose(ball, At(0, 5, 0));
    w.Step();
    ASSERT_EQ(CountKind(w, PhysicsEventKind::CollisionExit, floor, ballCollider), 1);
    for (const PhysicsEvent& e : w.StepEvents())
        if (e.kind == PhysicsEventKind::CollisionExit) {
            EXPECT_TRUE(e.collisionB.contacts.empty());
        }
}

TEST(PhysicsEvents, BodyPartsAreReportedByTheirOwnCollider) {
    PhysicsWorld w;
    MakeFloor(w);
    BodyId body = w.CreateBody(At(0, 1, 0));
    ColliderId left = w.CreateCollider(ShapeDesc::Sphere(Vector3(0.0f), 0.5f));
    ColliderId right = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1.0f)));
    w.AttachCollider(left, body, At(-2, 0, 0));
    // The sphere starts with its lowest point at y = 0.5, the box with its lowest at y = 2.5. Once
    // the sphere has landed, the body tips over until the box touches too.
    w.AttachCollider(right, body, At(2, 2, 0)); // higher: the left part lands first
    bool leftFirst = false, sawRight = false;
    for (int i = 0; i < 100; ++i) {
        w.Step();
        for (const PhysicsEvent& e : w.StepEvents()) {
            if (e.kind != PhysicsEventKind::CollisionEnter) continue;
            // The floor was made first and has the lower id, so the parts appear as b. sawRight
            // does not yet include this event, so it tells only whether the right part came
            // earlier.
            if (e.b == left && !sawRight) leftFirst = true;
            sawRight |= e.b == right;
        }
    }
    EXPECT_TRUE(leftFirst);
    EXPECT_TRUE(sawRight);
}

// Every way of leaving a pair between steps ends it with one exit, first in
// the next step's events, also when the pair forms again at once.
TEST(PhysicsEvents, ColliderLeavingItsPairsEndsEachWithAnExit) {
    struct Case {
        const char* name;
        std::function<void(PhysicsWorld&, ColliderId zone, ColliderId ball, BodyId body)> leave;
        bool entersAgain; // the pair is there again in the same step
    };
    const Case cases[] = {
        {"ball destroyed", [](PhysicsWorld& w, ColliderId, ColliderId ball, BodyId) { w.DestroyCollider(ball); },
         false},
        {"zone destroyed", [](PhysicsWorld& w, ColliderId zone, ColliderId, BodyId) { w.DestroyCollider(zone); },
         false},
        {"ball disabled", [](PhysicsWorld& w, ColliderId, ColliderId ball, BodyId) { w.SetEnabled(ball, false); },
         false},
        {"body gone", [](PhysicsWorld& w, ColliderId, ColliderId, BodyId body) { w.DestroyBody(body); }, false},
        {"detection off",
         [](PhysicsWorld& w, ColliderId, ColliderId, BodyId body) { w.SetDetectCollisions(body, false); }, false},
        {"ball disabled and enabled again",
         [](PhysicsWorld& w, ColliderId, ColliderId ball, BodyId) {
             // The two overlap just the same before and after this, so comparing overlaps from
             // step to step would show a mere stay. The test demands an exit and a new enter.
             w.SetEnabled(ball, false);
             w.SetEnabled(ball, true);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsWorld w;
        w.SetGravity(Vector3(0.0f));
        ColliderId zone = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(4.0f)));
        w.SetTrigger(zone, true);
        ColliderId ball;
        BodyId body = MakeBall(w, Vector3(0.0f), 0.5f, 1.0f, &ball);
        w.Step();
        ASSERT_EQ(CountKind(w, PhysicsEventKind::TriggerEnter, zone, ball), 1);
        c.leave(w, zone, ball, body);
        w.Step();
        ASSERT_FALSE(w.StepEvents().empty());
        // The event must still carry both ids after a collider or the body was destroyed. The
        // reference is used up before the next Step replaces the list.
        const PhysicsEvent& first = w.StepEvents()[0];
        EXPECT_EQ(first.kind, PhysicsEventKind::TriggerExit);
        EXPECT_EQ(first.a, zone); // the trigger side first, as for any trigger event
        EXPECT_EQ(first.b, ball);
        EXPECT_EQ(CountKind(w, PhysicsEventKind::TriggerExit, zone, ball), 1);
        EXPECT_EQ(CountKind(w, PhysicsEventKind::TriggerEnter, zone, ball), c.entersAgain ? 1 : 0);
        w.Step();
        EXPECT_EQ(CountKind(w, PhysicsEventKind::TriggerExit, zone, ball), 0);
    }
}

// A pair ends as the kind it began as: when the step runs neither collider is a trigger any more,
// yet the end is a trigger exit with the zone as a.
TEST(PhysicsEvents, ColliderTurnedSolidEndsItsTriggerPairAsATrigger) {
    PhysicsWorld w;
    w.SetGravity(Vector3(0.0f));
    ColliderId zone = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(4.0f)));
    w.SetTrigger(zone, true);
    ColliderId ball;
    MakeBall(w, Vector3(0.0f), 0.5f, 1.0f, &ball);
    w.Step();
    ASSERT_EQ(CountKind(w, PhysicsEventKind::TriggerEnter, zone, ball), 1);
    w.SetTrigger(zone, false);
    w.Step();
    EXPECT_EQ(CountKind(w, PhysicsEventKind::TriggerExit, zone, ball), 1);
}

// The exit must name both sides although the floor is gone: the floor's record, collisionA, names
// the ball and the ball's record, collisionB, names the floor.
TEST(PhysicsEvents, DestroyedFloorEndsTheCollisionWithItsRecord) {
    PhysicsWorld w;
    ColliderId floor = MakeFloor(w);
    ColliderId ballCollider;
    BodyId ball = MakeBall(w, Vector3(0, 0.5f, 0), 0.5f, 1.0f, &ballCollider);
    Steps(w, 5);
    w.DestroyCollider(floor);
    w.Step();
    ASSERT_EQ(CountKind(w, PhysicsEventKind::CollisionExit, floor, ballCollider), 1);
    const PhysicsEvent& exit = w.StepEvents()[0];
    EXPECT_EQ(exit.collisionA.collider, ballCollider);
    EXPECT_EQ(exit.collisionA.body, ball);
    EXPECT_EQ(exit.collisionB.collider, floor);
    EXPECT_TRUE(exit.collisionB.contacts.empty());
}

TEST(PhysicsEvents, LayerMatrixKeepsPairsApart) {
    PhysicsWorld w;
    w.Layers().SetName(8, "Debris");
    w.Layers().SetCollides(8, 0, false);
    w.RefreshLayerFilters();
    MakeFloor(w);
    BodyId debris = MakeBall(w, Vector3(0, 1, 0), 0.5f, 1.0f, nullptr, 8);
    BodyId ball = MakeBall(w, Vector3(3, 1, 0));
    // 50 steps of 0.02 make one second, long enough for free fall from y = 1 to go far below -1.
    // The other ball shows that the floor still holds what it should.
    Steps(w, 50);
    EXPECT_LT(w.GetBodyPose(debris).position.y, -1.0f); // fell through
    EXPECT_NEAR(w.GetBodyPose(ball).position.y, 0.5f, 0.05f);
}
