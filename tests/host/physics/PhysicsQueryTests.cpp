/*
 * Checks ray casts, sphere overlaps and sphere sweeps against a fixed row of colliders along the x
 * axis. SetUp builds the row anew for each fixture test, and tables of cases then name the
 * expected colliders through pointers to fixture members. Queries fill a buffer given by the
 * caller and return how many entries they wrote, so only that many are read. The last test uses a
 * world of its own to check precision on a very large box.
 */
#include "PhysicsTestUtil.h"

#include <gtest/gtest.h>

#include <array>

using namespace Host;
using namespace Host::Test;

namespace {

// Along +x from the origin: a wall at x = 5 (layer 8), a trigger at x = 10,
// a ball at x = 15 (layer 9) and a wall at x = 20 (layer NoRays).
struct QueryScene : ::testing::Test {
    PhysicsWorld w;
    ColliderId wall, trigger, ballCollider, hidden;
    BodyId ball;
    // No Step follows, here or in the fixture's tests, so the queries have to see colliders as
    // soon as they are created.
    void SetUp() override {
        wall = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1, 4, 4)), At(5, 0, 0), 8);
        trigger = w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1, 4, 4)), At(10, 0, 0));
        w.SetTrigger(trigger, true);
        ball = MakeBall(w, Vector3(15, 0, 0), 0.5f, 1.0f, &ballCollider, 9);
        w.SetUseGravity(ball, false);
        hidden =
            w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(1, 4, 4)), At(20, 0, 0), PhysicsLayers::kNoRays);
    }
};

} // namespace

TEST_F(QueryScene, RayCastsByMaskTriggersAndBuffer) {
    struct Case {
        const char* name;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        size_t room;
        float length;
        // Members of the fixture, turned into ids with this->* at the comparison. Their order is
        // the order in which hits must arrive, nearest first.
        std::vector<ColliderId QueryScene::*> expected;
    };
    const Case cases[] = {
        {"default mask sees all but NoRays",
         PhysicsLayers::kDefaultRaycastLayers,
         QueryTriggerInteraction::Collide,
         8,
         PhysicsWorld::kInfinity,
         {&QueryScene::wall, &QueryScene::trigger, &QueryScene::ballCollider}},
        {"triggers ignored",
         PhysicsLayers::kDefaultRaycastLayers,
         QueryTriggerInteraction::Ignore,
         8,
         PhysicsWorld::kInfinity,
         {&QueryScene::wall, &QueryScene::ballCollider}},
        {"mask of layer 9 only",
         1u << 9,
         QueryTriggerInteraction::Collide,
         8,
         PhysicsWorld::kInfinity,
         {&QueryScene::ballCollider}},
        {"all layers",
         PhysicsLayers::kAllLayers,
         QueryTriggerInteraction::Ignore,
         8,
         PhysicsWorld::kInfinity,
         {&QueryScene::wall, &QueryScene::ballCollider, &QueryScene::hidden}},
        {"full buffer keeps the nearest",
         PhysicsLayers::kAllLayers,
         QueryTriggerInteraction::Collide,
         2,
         PhysicsWorld::kInfinity,
         {&QueryScene::wall, &QueryScene::trigger}},
        {"short ray", PhysicsLayers::kAllLayers, QueryTriggerInteraction::Collide, 8, 9.0f, {&QueryScene::wall}},
    };
    for (const Case& c : cases) {
        std::vector<RaycastHit> hits(c.room);
        // The direction has length 2 on purpose. The short ray of 9 must stop before the trigger's
        // face at 9.5; if the length were multiplied by the direction, it would reach 18 and hit
        // it.
        int n = w.RaycastNonAlloc(Vector3(0.0f), Vector3(2, 0, 0), hits, c.length, c.mask, c.triggers);
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.name;
        for (int i = 0; i < n; ++i) EXPECT_EQ(hits[i].collider, this->*c.expected[i]) << c.name << " #" << i;
    }
    RaycastHit hit;
    ASSERT_TRUE(w.Raycast(Vector3(0.0f), Vector3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider, wall);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    // The ray passes the wall at x = 20, which the mask leaves out, and meets the ball at x = 15.5
    // after 14.5 of its 20 units.
    ASSERT_TRUE(w.Raycast(Vector3(30, 0, 0), Vector3(-1, 0, 0), hit, 20.0f, 1u << 9));
    EXPECT_EQ(hit.collider, ballCollider);
    EXPECT_EQ(hit.body, ball);
    EXPECT_FALSE(w.Raycast(Vector3(0.0f), Vector3(0, 1, 0), hit));
}

TEST_F(QueryScene, RayStartingInsideAColliderDoesNotHitIt) {
    struct Case {
        Vector3 origin;
        Vector3 dir;
        ColliderId QueryScene::*skipped;
        ColliderId QueryScene::*next;
    };
    // Each origin is the centre of the skipped collider. The second ray also crosses the trigger
    // on its way to the wall, but triggers are ignored in this test.
    const Case cases[] = {
        {Vector3(5, 0, 0), Vector3(1, 0, 0), &QueryScene::wall, &QueryScene::ballCollider},
        {Vector3(15, 0, 0), Vector3(-1, 0, 0), &QueryScene::ballCollider, &QueryScene::wall},
    };
    for (const Case& c : cases) {
        std::array<RaycastHit, 8> hits;
        int n = w.RaycastNonAlloc(c.origin, c.dir, hits, PhysicsWorld::kInfinity, PhysicsLayers::kAllLayers,
                                  QueryTriggerInteraction::Ignore);
        // All hits are searched, as the skipped collider could also turn up later in the list, at
        // the point where the ray leaves it.
        for (int i = 0; i < n; ++i) EXPECT_NE(hits[i].collider, this->*c.skipped);
        ASSERT_GT(n, 0);
        EXPECT_EQ(hits[0].collider, this->*c.next);
    }
}

// A caster looks through its own colliders: skipped ones are never hits,
// whatever they are, and the rest come as before. A body's id skips every
// collider of that body.
TEST_F(QueryScene, RaySkipsTheGivenColliders) {
    struct Case {
        // A pointer to the ball member fits in this list only because BodyId and ColliderId are
        // the same type, so one skip list can mix both.
        std::vector<ColliderId QueryScene::*> skip;
        std::vector<ColliderId QueryScene::*> expected;
    };
    const Case cases[] = {
        {{}, {&QueryScene::wall, &QueryScene::trigger, &QueryScene::ballCollider}},
        {{&QueryScene::wall}, {&QueryScene::trigger, &QueryScene::ballCollider}},
        {{&QueryScene::ballCollider, &QueryScene::trigger}, {&QueryScene::wall}},
        {{&QueryScene::wall, &QueryScene::trigger, &QueryScene::ballCollider}, {}},
        {{&QueryScene::ball}, {&QueryScene::wall, &QueryScene::trigger}},
        {{&QueryScene::trigger, &QueryScene::ball}, {&QueryScene::wall}},
    };
    for (const Case& c : cases) {
        std::vector<ColliderId> skip;
        for (auto member : c.skip) skip.push_back(this->*member);
        std::array<RaycastHit, 8> hits;
        int n = w.RaycastNonAlloc(Vector3(0.0f), Vector3(1, 0, 0), hits, PhysicsWorld::kInfinity,
                                  PhysicsLayers::kDefaultRaycastLayers, QueryTriggerInteraction::Collide, skip);
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << c.skip.size() << " skipped";
        for (int i = 0; i < n; ++i) EXPECT_EQ(hits[i].collider, this->*c.expected[i]);
        RaycastHit hit;
        // The single-hit form must agree with the buffer form: true exactly when that found
        // something, and then with its first entry.
        EXPECT_EQ(w.Raycast(Vector3(0.0f), Vector3(1, 0, 0), hit, PhysicsWorld::kInfinity,
                            PhysicsLayers::kDefaultRaycastLayers, QueryTriggerInteraction::Collide, skip),
                  n > 0);
        if (n > 0) {
            EXPECT_EQ(hit.collider, hits[0].collider);
        }
    }
}

TEST_F(QueryScene, SphereOverlapByMaskTriggersAndBuffer) {
    struct Case {
        Vector3 centre;
        float radius;
        uint32_t mask;
        QueryTriggerInteraction triggers;
        size_t room;
        std::vector<ColliderId QueryScene::*> expected;
    };
    // Around x = 10 a radius of 6 spans 4 to 16: it takes in the wall, trigger and ball but not
    // the hidden wall, which starts at 19.5. The last row spans 11.5 to 13.5, the gap between
    // trigger and ball.
    const Case cases[] = {
        {Vector3(10, 0, 0),
         6.0f,
         PhysicsLayers::kAllLayers,
         QueryTriggerInteraction::Collide,
         10,
         {&QueryScene::wall, &QueryScene::trigger, &QueryScene::ballCollider}},
        {Vector3(10, 0, 0),
         6.0f,
         PhysicsLayers::kAllLayers,
         QueryTriggerInteraction::Ignore,
         10,
         {&QueryScene::wall, &QueryScene::ballCollider}},
        {Vector3(10, 0, 0), 6.0f, 1u << 8, QueryTriggerInteraction::Collide, 10, {&QueryScene::wall}},
        {Vector3(10, 0, 0),
         6.0f,
         PhysicsLayers::kAllLayers,
         QueryTriggerInteraction::Collide,
         2,
         {&QueryScene::wall, &QueryScene::trigger}},
        {Vector3(10, 0, 0),
         0.2f,
         PhysicsLayers::kAllLayers,
         QueryTriggerInteraction::Collide,
         10,
         {&QueryScene::trigger}},
        {Vector3(12.5f, 0, 0), 1.0f, PhysicsLayers::kAllLayers, QueryTriggerInteraction::Collide, 10, {}},
    };
    for (const Case& c : cases) {
        std::vector<ColliderId> found(c.room);
        int n = w.OverlapSphereNonAlloc(c.centre, c.radius, found, c.mask, c.triggers);
        ASSERT_EQ(n, static_cast<int>(c.expected.size())) << "radius " << c.radius << " room " << c.room;
        // Overlaps are not sorted by distance: the trigger contains the sphere's centre, yet the
        // wall, created first, comes first.
        for (int i = 0; i < n; ++i) EXPECT_EQ(found[i], this->*c.expected[i]);
    }
}

// UseGlobal follows the world's queries-hit-triggers setting; the explicit
// policies ignore it.
TEST_F(QueryScene, TheGlobalSettingDecidesOnlyForUseGlobal) {
    struct Case {
        bool hitTriggers;
        QueryTriggerInteraction triggers;
        bool seesTrigger;
    };
    const Case cases[] = {
        {true, QueryTriggerInteraction::UseGlobal, true},
        {false, QueryTriggerInteraction::UseGlobal, false},
        {false, QueryTriggerInteraction::Collide, true},
        {true, QueryTriggerInteraction::Ignore, false},
    };
    for (const Case& c : cases) {
        w.SetQueriesHitTriggers(c.hitTriggers);
        std::array<ColliderId, 4> found{};
        const int n = w.OverlapSphereNonAlloc(Vector3(10, 0, 0), 0.2f, found, PhysicsLayers::kAllLayers, c.triggers);
        EXPECT_EQ(n == 1, c.seesTrigger) << "setting " << c.hitTriggers;
        std::array<RaycastHit, 4> hits{};
        // The ray runs from x = 7 to x = 12, past the wall and short of the ball at 14.5, so the
        // trigger is all it can hit and the count is 0 or 1.
        const int rays =
            w.RaycastNonAlloc(Vector3(7, 0, 0), Vector3(1, 0, 0), hits, 5.0f, PhysicsLayers::kAllLayers, c.triggers);
        EXPECT_EQ(rays == 1, c.seesTrigger) << "ray, setting " << c.hitTriggers;
    }
    w.SetQueriesHitTriggers(true);
    std::array<ColliderId, 4> found{};
    // Mask and policy are left out here, so with the setting on, the one hit shows that the
    // default policy lets triggers through.
    EXPECT_EQ(w.OverlapSphereNonAlloc(Vector3(10, 0, 0), 0.2f, found), 1) << "queries hit triggers by default";
}

TEST_F(QueryScene, SphereSweepReturnsEveryHitNearestFirst) {
    std::array<RaycastHit, 10> hits;
    int n = w.SphereCastNonAlloc(Vector3(0, 1.2f, 0), 1.0f, Vector3(1, 0, 0), hits);
    ASSERT_EQ(n, 3); // the ball at y = 0 is touched (1.2 < 1 + 0.5)
    EXPECT_EQ(hits[0].collider, wall);
    // The wall's face is at x = 4.5 and the sphere's radius is 1, so its centre has travelled 3.5
    // at the touch.
    EXPECT_NEAR(hits[0].distance, 3.5f, 0.05f);
    EXPECT_EQ(hits[1].collider, trigger);
    EXPECT_TRUE(hits[1].isTrigger);
    EXPECT_EQ(hits[2].collider, ballCollider);

    n = w.SphereCastNonAlloc(Vector3(0, 1.2f, 0), 1.0f, Vector3(1, 0, 0), hits, PhysicsWorld::kInfinity,
                             PhysicsLayers::kAllLayers, QueryTriggerInteraction::Ignore);
    // Again three hits but another set: the trigger drops out and the full mask lets in the hidden
    // wall.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(hits[2].collider, hidden);
    std::array<RaycastHit, 1> one;
    EXPECT_EQ(w.SphereCastNonAlloc(Vector3(0, 1.2f, 0), 1.0f, Vector3(1, 0, 0), one), 1);
    EXPECT_EQ(one[0].collider, wall);
    // At y = 4 the sphere's lowest point is at 3, above the walls' top at 2.
    EXPECT_EQ(w.SphereCastNonAlloc(Vector3(0, 4.0f, 0), 1.0f, Vector3(1, 0, 0), hits), 0);
}

TEST_F(QueryScene, QueriesSeeMovedAndDisabledColliders) {
    w.SetEnabled(wall, false);
    RaycastHit hit;
    ASSERT_TRUE(w.Raycast(Vector3(0.0f), Vector3(1, 0, 0), hit, PhysicsWorld::kInfinity, PhysicsLayers::kAllLayers,
                          QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, ballCollider);
    // Moves the last collider in the row to the front, its face now at x = 1.5; the next ray must
    // find it there without a step.
    w.SetColliderPose(hidden, At(2, 0, 0));
    ASSERT_TRUE(w.Raycast(Vector3(0.0f), Vector3(1, 0, 0), hit, PhysicsWorld::kInfinity, PhysicsLayers::kAllLayers));
    EXPECT_EQ(hit.collider, hidden);
    w.SetBodyPose(ball, At(0, 0, 3));
    std::array<ColliderId, 4> found;
    ASSERT_EQ(w.OverlapSphereNonAlloc(Vector3(0, 0, 3), 0.1f, found), 1);
    EXPECT_EQ(found[0], ballCollider);
}

TEST(PhysicsQueries, RayLandsOnTheFaceOfALargeBoxFarFromItsCentre) {
    PhysicsWorld w;
    w.CreateCollider(ShapeDesc::Box(Vector3(0.0f), Vector3(400.0f, 1.0f, 400.0f)), Host::Test::At(0, -0.5f, 0));
    w.Step();
    // The box reaches 200 to either side and its top face is at y = 0. The start points go from
    // its centre out to x = 150, z = 105, where an error that grows with distance would show.
    for (float x : {0.0f, 1.4f, 13.3f, 150.0f}) {
        RaycastHit hit;
        ASSERT_TRUE(w.Raycast(Vector3(x, 0.5f, x * 0.7f), Vector3(0.01f, -1.0f, 0.0f), hit, 0.65f));
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-4f) << "at x = " << x;
        // The direction is not of unit length. Falling 0.5 along it takes 0.5 times its length,
        // about 0.500025, so the distance is in world units and not in multiples of the direction.
        EXPECT_NEAR(hit.distance, 0.5f * std::sqrt(1.0f + 1e-4f), 1e-4f) << "at x = " << x;
    }
}
