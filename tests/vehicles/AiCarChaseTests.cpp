// The AI driver on a scripted navigation: taking the car over and handing
// it back, the reachability of partial paths, the stick it feeds, the
// escape manoeuvres of a blocked car and the limits of one frame's step.
#include "tests/vehicles/CarGame.h"
#include "vehicles/ai/AiCarChaseSystem.h"
#include "vehicles/ai/AiDriving.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Kestrine;
using Host::NavMeshPathStatus;
using Host::Ecs::Entity;

namespace {

// Answers path and point queries from fields that a test sets, whatever positions are asked for,
// and checks that the system passes its own area mask.
struct ScriptedNavigation final : CarNavigation {
    // By default no mesh point is found and the position asked for comes back unchanged; a test
    // replaces this to put road under a point.
    std::function<Host::NavMeshHit(const Host::Vector3&)> sample = [](const Host::Vector3& p) {
        Host::NavMeshHit miss;
        miss.position = p;
        return miss;
    };
    NavMeshPathStatus status = NavMeshPathStatus::PathComplete;
    std::vector<Host::Vector3> corners;
    // Counts path requests, which shows how often one step went through planning.
    int paths = 0;

    Host::NavMeshHit SamplePosition(const Host::Vector3& point, float, int32_t mask) override {
        EXPECT_EQ(mask, AiCarChaseSystem::Mask);
        return sample(point);
    }
    void CalculatePath(const Host::Vector3&, const Host::Vector3&, int32_t mask, Host::NavMeshPath& path) override {
        EXPECT_EQ(mask, AiCarChaseSystem::Mask);
        ++paths;
        path.status = status;
        path.corners = corners;
    }
};

// A game with the scripted navigation and a player 190 m up the street from the car. A test sets
// the navigation and adds its car, then calls Start and runs frames.
struct ChaseGame : Testing::CarGame {
    ScriptedNavigation nav;
    Entity player = Person("Player", Host::Vector3(10, 0, 200), true);

    // Kept apart from construction so that a test can prepare the navigation and the car before
    // the system exists.
    void Start() {
        LiveGame::Group<AiCarChaseSystem>([&](Host::Ecs::Systems& group) {
            // The type is spelled out so that the navigation is injected as CarNavigation and not
            // as the test's own struct.
            group.Inject(config).Inject(bus).Inject(playerService).Inject<CarNavigation>(nav);
        });
    }
    // A car standing at (10, 0, 10) facing +z, driven by the AI.
    Entity ChasingCar(bool traffic = true) {
        CarSetup setup;
        setup.at = Host::Vector3(10, 0, 10);
        setup.traffic = traffic;
        const Entity car = Car("Car", setup);
        world->GetPool<AiCarComp>().Add(car) = AiCarComp::Chase();
        return car;
    }
    PlayerCar& Drive(Entity car) { return *Get<CarComp>(car).car.Get(); }
};

} // namespace

TEST(AiCarChase, TheFirstStepTakesTheCarOutOfTrafficAndDisableHandsItBack) {
    struct Case {
        std::string name;
        bool traffic;
    };
    for (const Case& c : {Case{"a traffic car", true}, Case{"a car without a traffic vehicle", false}}) {
        SCOPED_TRACE(c.name);
        ChaseGame g;
        g.nav.corners = {Host::Vector3(10, 0, 12), Host::Vector3(10, 0, 100)};
        const Entity car = g.ChasingCar(c.traffic);
        g.Start();
        g.Frame();
        CarComp& comp = g.Get<CarComp>(car);
        const AiCarComp& ai = g.Get<AiCarComp>(car);
        EXPECT_TRUE(ai.IsInitialized);
        EXPECT_EQ(ai.State, AiCarState::MoveToPoint);
        EXPECT_TRUE(g.Drive(car).Enabled());
        // The AI writes its own steering settings into the car when it takes over.
        EXPECT_FLOAT_EQ(g.Drive(car).BackWasdAngleLimit, 155);
        EXPECT_FALSE(g.Drive(car).MaxSteering);
        // The two wheel sets are swapped: the traffic wheels go off and the driven ones come on.
        // Handing the car back reverses this.
        EXPECT_FALSE(comp.wheels.Get()->ActiveSelf());
        EXPECT_TRUE(comp.wheelsControl.Get()->ActiveSelf());
        if (c.traffic) {
            EXPECT_FALSE(comp.trafficCar.Get()->IsDriven());
        }

        // Disable is only a request; the next frame's step acts on it and removes the component,
        // so the reference taken above must not be read after that frame.
        g.Get<AiCarComp>(car).Disable = true;
        g.Frame();
        EXPECT_FALSE(g.Has<AiCarComp>(car));
        EXPECT_FALSE(g.Drive(car).Enabled());
        if (c.traffic) {
            EXPECT_TRUE(comp.trafficCar.Get()->IsDriven());
            EXPECT_TRUE(comp.trafficCar.Get()->Enabled());
            EXPECT_TRUE(comp.wheels.Get()->ActiveSelf());
            EXPECT_FALSE(comp.wheelsControl.Get()->ActiveSelf());
            // A car that goes back to traffic must not also be marked as dropped, or it would have
            // two owners.
            EXPECT_FALSE(g.Has<DroppedCarComp>(car));
        } else {
            EXPECT_TRUE(g.Has<DroppedCarComp>(car)) << "it stays where it stopped, as a dropped car";
        }
    }
}

// The gap is measured from the path's last corner to the target, without height. The limit itself
// still counts: 20 m passes and 20.5 m does not. The raised corner shows why height matters: in
// three dimensions it would be about 20.6 m away and fail.
TEST(AiCarChase, APartialPathCountsAsReachableUpToTwentyMetresOnTheGround) {
    struct Case {
        std::string name;
        NavMeshPathStatus status;
        Host::Vector3 lastCorner;
        AiCarState state;
        float delay;
    };
    // The target (the player) stands at (10, 0, 200).
    const std::vector<Case> cases = {
        {"complete", NavMeshPathStatus::PathComplete, {10, 0, 200}, AiCarState::MoveToPoint, 0},
        {"partial, 20 m short", NavMeshPathStatus::PathPartial, {10, 0, 180}, AiCarState::MoveToPoint, 0},
        {"partial, 20 m short and 5 m up", NavMeshPathStatus::PathPartial, {10, 5, 180}, AiCarState::MoveToPoint, 0},
        {"partial, 20.5 m short", NavMeshPathStatus::PathPartial, {10, 0, 179.5f}, AiCarState::PathUpdate, 1},
        {"invalid", NavMeshPathStatus::PathInvalid, {10, 0, 200}, AiCarState::MoveToPoint, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChaseGame g;
        g.nav.status = c.status;
        g.nav.corners = {Host::Vector3(10, 0, 12), c.lastCorner};
        const Entity car = g.ChasingCar();
        g.Start();
        g.Frame();
        const AiCarComp& ai = g.Get<AiCarComp>(car);
        EXPECT_EQ(ai.State, c.state);
        // A path that falls too far short is not followed; the car stays in PathUpdate and waits a
        // second.
        EXPECT_FLOAT_EQ(ai.UpdateDelay, c.delay);
        if (c.status == NavMeshPathStatus::PathInvalid) {
            // The nearest mesh point, found or not (here: not, so the car's own place).
            EXPECT_FLOAT_EQ(ai.ForceMovePointTimer, 2.0f);
            // The failed lookup returns the point it was given, so the target is the car's own
            // place at z = 10.
            EXPECT_NEAR(ai.TargetMovePointPosition.z, 10.0f, 1e-4f);
        } else if (c.state == AiCarState::MoveToPoint) {
            EXPECT_EQ(ai.TargetMovePointPosition, Host::Vector3(10, 0, 12));
        }
    }
}

// The points lie ahead, behind, to the right, to the left and close by, so both steering and
// throttle are pushed towards their limits. The bound is on the length of the stick, not on each
// axis.
TEST(AiCarChase, TheStickNeverExceedsTheThrottleLimitWhereverThePointLies) {
    for (const Host::Vector3 point : {Host::Vector3(10, 0, 60), Host::Vector3(10, 0, -40), Host::Vector3(60, 0, 10),
                                      Host::Vector3(-40, 0, 14), Host::Vector3(12, 0, 16)}) {
        // Makes a distinct number for each point: (10, 0, 60) gives 10060.
        SCOPED_TRACE(point.x * 1000 + point.z);
        ChaseGame g;
        g.nav.corners = {point};
        const Entity car = g.ChasingCar();
        g.Start();
        for (int i = 0; i < 20; ++i) {
            g.Frame();
            const Host::Vector2 input = g.Drive(car).InputVector;
            EXPECT_LE(glm::length(input), AiCarChaseSystem::CalcMaxAccelerationMultiplier + 1e-5f);
        }
        // Without this, a stick that never moved would pass the limit above.
        EXPECT_GT(glm::length(g.Drive(car).InputVector), 0.0f);
    }
}

// The strategy counter moves on each time a manoeuvre starts, so the test watches it for changes
// and keeps the stick from just before and just after. Five changes are needed to see the order
// wrap round.
TEST(AiCarChase, ABlockedCarTriesTheFourManoeuvresInTurn) {
    ChaseGame g;
    // Far corners: the point is never reached, and the kinematic car never moves.
    g.nav.corners = {Host::Vector3(40, 0, 110), Host::Vector3(40, 0, 300)};
    const Entity car = g.ChasingCar();
    g.Start();
    std::vector<int> strategies;
    std::vector<Host::Vector2> inputs, before;
    Host::Vector2 last(0.0f);
    uint8_t counter = 0;
    // The frame limit ends the loop if the car is never found stuck; the comparison of strategies
    // then fails.
    for (int i = 0; i < 30 * 12 && strategies.size() < 5; ++i) {
        g.Frame();
        const AiCarComp& ai = g.Get<AiCarComp>(car);
        if (ai.StuckStrategy != counter) {
            // The counter already points to the next manoeuvre, so the one in use is one back,
            // modulo four: 1 means 0, and 0 means 3.
            strategies.push_back((ai.StuckStrategy + 3) % 4);
            inputs.push_back(g.Drive(car).InputVector);
            before.push_back(last);
            counter = ai.StuckStrategy;
            EXPECT_FLOAT_EQ(ai.UpdateDelay, 1.0f);
        }
        // Must come after the check above, so that on a change it still holds the stick of the
        // frame before.
        last = g.Drive(car).InputVector;
    }
    ASSERT_EQ(strategies, (std::vector<int>{0, 1, 2, 3, 0}));
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Host::Vector2 d = before[i] / glm::length(before[i]);
        // In order: straight back, throttle reversed, steering reversed, both reversed. All but
        // the first start from the direction the stick had, scaled to length one.
        const Host::Vector2 expected[] = {{0, -1}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
        EXPECT_NEAR(inputs[i].x, expected[strategies[i]].x, 1e-5f) << i;
        EXPECT_NEAR(inputs[i].y, expected[strategies[i]].y, 1e-5f) << i;
    }
    EXPECT_EQ(g.Get<AiCarComp>(car).StuckStrategy, 1) << "the fifth wraps to the first and counts on";
}

TEST(AiCarChase, AStepNeedsTimeAndPassesAtMostEightStates) {
    ChaseGame g;
    // A complete path without corners sends PathUpdate and PathFollow to each other.
    const Entity car = g.ChasingCar();
    g.Start();
    // A system of the test's own, set up by hand, so that Step can be called directly with a
    // chosen time.
    AiCarChaseSystem chase;
    chase.Init(*g.systems);
    AiCarComp& ai = g.Get<AiCarComp>(car);
    // Starts in one of the two states that pass the step back and forth.
    ai.State = AiCarState::PathUpdate;
    chase.Step(ai, g.ObjectOf(car), g.Drive(car), Host::Vector3(0, 0, 50), 0.0f);
    EXPECT_EQ(g.nav.paths, 0) << "no step without time";
    chase.Step(ai, g.ObjectOf(car), g.Drive(car), Host::Vector3(0, 0, 50), 1.0f / 30);
    EXPECT_GE(g.nav.paths, 1);
    // With nothing to follow, the two states would go round without end in one step; the limit on
    // state changes is what lets it return.
    EXPECT_LE(g.nav.paths, AiCarChaseSystem::MaxStateChanges);
}

TEST(AiCarChase, ADeadCarLeavesAiControlWhereItStands) {
    ChaseGame g;
    const Entity car = g.ChasingCar();
    g.Start();
    // The first frame takes the car out of traffic, so the last check shows that death does not
    // give it back as Disable does.
    g.Frame();
    g.world->GetPool<DeadComp>().Add(car);
    g.Frame();
    EXPECT_FALSE(g.Has<AiCarComp>(car));
    EXPECT_FALSE(g.Get<CarComp>(car).trafficCar.Get()->IsDriven());
}

// The first part checks the geometry alone, the second that the chase applies it to a planned path
// only where the navigation finds road.
TEST(AiCarChase, ATurnOfThePathIsTakenWideOfItsInnerEdgeWhereTheRoadAllows) {
    struct Case {
        std::string name;
        Host::Vector3 from, corner, to;
        float clearance;
        Host::Vector3 expected;
    };
    const float c = AiCarChaseSystem::CornerClearance;
    // The corner moves by the clearance along the diagonal, so each axis gets the clearance over
    // the square root of two. Short legs cap the move at a third of their length: a 3 m leg allows
    // 1 m, about 0.71 on each axis.
    const float diagonal = c / std::sqrt(2.0f);
    const std::vector<Case> cases = {
        // East, then south round (0, 0): the inside lies south-west.
        {"a right-angle turn", {-30, 0, 0}, {0, 0, 0}, {0, 0, -30}, c, {diagonal, 0, diagonal}},
        {"its height kept", {-30, 2, 0}, {0, 2, 0}, {0, 2, -30}, c, {diagonal, 2, diagonal}},
        {"straight on", {-30, 0, 0}, {0, 0, 0}, {30, 0, 0}, c, {0, 0, 0}},
        {"legs shorter than three clearances",
         {-3, 0, 0},
         {0, 0, 0},
         {0, 0, -30},
         c,
         {1 / std::sqrt(2.0f), 0, 1 / std::sqrt(2.0f)}},
        {"a leg of no length", {0, 0, 0}, {0, 0, 0}, {0, 0, -30}, c, {0, 0, 0}},
        {"no clearance", {-30, 0, 0}, {0, 0, 0}, {0, 0, -30}, 0, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Host::Vector3 moved = AiDriving::OutOfTurn(k.from, k.corner, k.to, k.clearance);
        EXPECT_NEAR(moved.x, k.expected.x, 1e-4f);
        EXPECT_NEAR(moved.y, k.expected.y, 1e-4f);
        EXPECT_NEAR(moved.z, k.expected.z, 1e-4f);
    }

    // In the chase: the path's inner corner moves where the road goes on,
    // and stays where it would leave the road; the ends never move.
    for (const bool road : {true, false}) {
        SCOPED_TRACE(road ? "room on the road" : "no road beside the corner");
        ChaseGame g;
        const Host::Vector3 start(10, 0, 12.5f), turn(10, 0, 60), end(-40, 0, 60);
        g.nav.corners = {start, turn, end};
        // Every point is either on the road exactly where asked or not found at all, so the moved
        // corner is not shifted further by the lookup.
        g.nav.sample = [road](const Host::Vector3& p) {
            Host::NavMeshHit hit;
            hit.position = p;
            hit.hit = road;
            return hit;
        };
        const Entity car = g.ChasingCar();
        g.Start();
        g.Frame();
        const AiCarComp& ai = g.Get<AiCarComp>(car);
        // The checks below read the path through this pointer, so the test has to stop here if
        // there is none.
        ASSERT_TRUE(ai.Path);
        ASSERT_EQ(ai.Path->corners.size(), 3u);
        EXPECT_EQ(ai.Path->corners.front(), start);
        EXPECT_EQ(ai.Path->corners.back(), end);
        // North, then west: the inside lies south-west, wide of it is north-east.
        const Host::Vector3 wide = road ? turn + Host::Vector3(diagonal, 0, diagonal) : turn;
        EXPECT_NEAR(ai.Path->corners[1].x, wide.x, 1e-4f);
        EXPECT_NEAR(ai.Path->corners[1].z, wide.z, 1e-4f);
    }
}

// The allowed speed falls as the turn gets sharper and rises with the distance left to brake in.
// For a right angle 10 m ahead, 15 km/h is 4.17 m/s; its square plus 2 * 4 * 10 is about 97.4,
// whose root is 9.87 m/s or 35.5 km/h. A corner already passed counts as distance 0.
TEST(AiCarChase, ACarComesIntoASharpTurnSlowlyAndTakesAGentleBendAsItIs) {
    struct Case {
        std::string name;
        float turn, distance, speed; // degrees, metres, km/h
    };
    const float unlimited = std::numeric_limits<float>::infinity();
    const std::vector<Case> cases = {
        {"a bend of 20 degrees", 20, 0, unlimited},
        {"a right angle, at the corner", 90, 0, 15},
        {"a hairpin, at the corner", 180, 0, 15},
        {"halfway to a right angle, at the corner", 55, 0, 27.5f},
        // sqrt((15 / 3.6)^2 + 2 * 4 * 10) m/s
        {"a right angle 10 m ahead", 90, 10, 35.52f},
        {"a right angle behind the car", 90, -5, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float speed = AiDriving::CornerApproachSpeed(c.turn, c.distance);
        // Infinity needs its own check, because infinity minus infinity is not a number and would
        // fail any tolerance.
        if (std::isinf(c.speed))
            EXPECT_TRUE(std::isinf(speed));
        else
            EXPECT_NEAR(speed, c.speed, 0.05f);
    }
    EXPECT_LT(AiDriving::CornerApproachSpeed(90, 5), AiDriving::CornerApproachSpeed(90, 20)) << "sooner, slower";
}
