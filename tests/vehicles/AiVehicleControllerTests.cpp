// The scene's AI driver over a scripted navigation and the engine's own
// clock (fixed frames of a thirtieth of a second): the once-a-second path,
// arriving at points, the escape manoeuvres of a car that does not move and
// the reset of their counter, the way back onto the mesh, and the stick.
#include "core/bridge/MonoLink.h"
#include "host/ecs/Systems.h"
#include "tests/support/LiveGame.h"
#include "vehicles/ai/AiVehicleController.h"
#include "vehicles/car/PlayerCar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace Kestrine;
using Host::NavMeshPathStatus;
using Host::Vector2;
using Host::Vector3;

namespace {

struct ScriptedNavigation final : CarNavigation {
    NavMeshPathStatus status = NavMeshPathStatus::PathComplete;
    std::vector<Vector3> corners;
    bool found = false; // whether a nearest point is found, at `nearest`
    Vector3 nearest{0.0f};
    std::vector<double> pathTimes; // when paths were asked for
    const Host::Time* time = nullptr;

    Host::NavMeshHit SamplePosition(const Vector3& point, float maxDistance, int32_t mask) override {
        EXPECT_EQ(mask, -1);
        EXPECT_FLOAT_EQ(maxDistance, AiVehicleController::TargetAllowDistance);
        Host::NavMeshHit hit;
        hit.hit = found;
        hit.position = found ? nearest : point;
        return hit;
    }
    void CalculatePath(const Vector3&, const Vector3&, int32_t mask, Host::NavMeshPath& path) override {
        EXPECT_EQ(mask, -1);
        pathTimes.push_back(time->TimeSinceStart());
        path.status = status;
        path.corners = corners;
    }
};

// A car at (10, 0, 10) facing +z (its PlayerCar left off: nothing but the
// controller touches it) chasing a target 100 m up the street.
struct ControllerGame : Testing::LiveGame {
    ScriptedNavigation nav;
    Host::SceneObject& carObject = scene.CreateObject("Car");
    PlayerCar& drive = carObject.AddBehaviour<PlayerCar>();
    Host::SceneObject& goal = scene.CreateObject("Target");
    AiVehicleController& ai = carObject.AddBehaviour<AiVehicleController>();

    ControllerGame() : LiveGame(1.0 / 30.0) {
        nav.time = &engine.GetTime();
        drive.SetEnabled(false);
        carObject.GetTransform().SetPosition(Vector3(10, 0, 10));
        goal.GetTransform().SetPosition(Vector3(10, 0, 110));
        ai.car = HandleOf(drive);
        ai.target = goal.Handle();
        ai.seakerOffset = Vector3(0, 0, 2.5f);
        ai.accelerationController = PID(5, 0.1f, 0);
        ai.steeringController = PID(2, 0.1f, 0);
        ai.distanceNormalizer = 100;
        ai.angleNormalizer = 5;
        ai.SetNavigation(&nav);
        nav.corners = {ai.SeakerPos(), Vector3(10, 0, 60), Vector3(40, 0, 110)};
    }
    double Now() { return engine.GetTime().TimeSinceStart(); }
    // Frames until `seconds` of game time have passed since the start, the
    // car rolling `speed` metres a second up the street (else it stands).
    void RunUntil(double seconds, float speed = 0) {
        while (Now() < seconds - 1e-6) {
            Host::Transform& t = carObject.GetTransform();
            t.SetPosition(t.Position() + Vector3(0, 0, speed * static_cast<float>(delta)));
            Frame();
        }
    }
    int Routines() { return engine.Tasks().CountOwnedBy(ai.InstanceId()); }
};

} // namespace

TEST(AiVehicleController, TakesTheCarsSteeringSettingsAndPlansOnceASecond) {
    ControllerGame g;
    g.ai.parhUpdateDelta = 0.5f;
    g.Frame();
    EXPECT_FALSE(g.drive.MaxSteering);
    EXPECT_FLOAT_EQ(g.drive.BackWasdAngleLimit, 155);
    for (const float speed : {0.0f, 10.0f, 80.0f})
        EXPECT_FLOAT_EQ(g.drive.SpeedSteeringMultiplier.Evaulate(0.5f, speed), 1.0f) << speed;
    EXPECT_EQ(g.ai.aiState, AiVehicleController::State::PathFollow);
    EXPECT_TRUE(g.ai.IsMoving());
    EXPECT_GT(g.drive.InputVector.y, 0.0f) << "the point lies ahead";

    // The path's line: its corners, shown for parhUpdateDelta after each drawing.
    ASSERT_NE(g.ai.PathLine(), nullptr);
    EXPECT_EQ(g.ai.PathLine()->Positions(), g.nav.corners);
    g.RunUntil(0.4, 2);
    EXPECT_TRUE(g.ai.PathLine()->Object().ActiveSelf());
    g.RunUntil(0.7, 2);
    EXPECT_FALSE(g.ai.PathLine()->Object().ActiveSelf());

    g.RunUntil(3.5, 2);
    EXPECT_EQ(g.ai.aiState, AiVehicleController::State::PathFollow) << "a rolling car is not stuck";
    ASSERT_EQ(g.nav.pathTimes.size(), 4u) << "one path a second";
    for (size_t i = 1; i < g.nav.pathTimes.size(); ++i)
        EXPECT_NEAR(g.nav.pathTimes[i] - g.nav.pathTimes[i - 1], 1.0, 1.5 / 30) << i;
    EXPECT_TRUE(g.ai.PathLine()->Object().ActiveSelf()) << "drawn again at 3 s";
    EXPECT_EQ(g.Routines(), 3) << "the path routine, the move along the path and its move to a point";
}

TEST(AiVehicleController, APointIsReachedWithinTheSeekersReachAndThePathEndsThere) {
    struct Case {
        std::string name;
        float gap; // beyond ThreshRadius (negative: inside)
        bool arrived;
    };
    for (const Case& c :
         {Case{"well inside", -1.0f, true}, Case{"just inside", -0.01f, true}, Case{"just outside", 0.05f, false}}) {
        SCOPED_TRACE(c.name);
        ControllerGame g;
        const Vector3 end(10, 0, 60);
        g.nav.corners = {g.ai.SeakerPos(), end};
        g.Frame();
        ASSERT_TRUE(g.ai.IsMoving());
        // The car (its own point) stands short of the path's end.
        g.carObject.GetTransform().SetPosition(end - Vector3(0, 0, g.ai.ThreshRadius() + c.gap));
        g.Frame(2); // the point's move ends, then the path's
        EXPECT_EQ(!g.ai.IsMoving(), c.arrived);
        if (c.arrived) {
            EXPECT_EQ(g.drive.InputVector, Vector2(0.0f));
            EXPECT_EQ(g.Routines(), 1) << "only the path routine is left";
        } else {
            EXPECT_GT(g.drive.InputVector.y, 0.0f);
        }
    }
}

TEST(AiVehicleController, ACarThatDoesNotMoveTriesTheFourManoeuvresAndMovingResetsTheirCount) {
    ControllerGame g;
    std::vector<int> used;
    std::vector<Vector2> inputs, before;
    Vector2 last(0.0f);
    uint8_t counter = 0;
    while (g.Now() < 20 && used.size() < 5) {
        g.Frame();
        if (g.ai.stuckStrategy != counter) {
            used.push_back((g.ai.stuckStrategy + 3) % 4);
            inputs.push_back(g.drive.InputVector);
            before.push_back(last);
            counter = g.ai.stuckStrategy;
            EXPECT_EQ(g.ai.aiState, AiVehicleController::State::Stuck) << "held for a second";
            EXPECT_FALSE(g.ai.IsMoving()) << "the move ended for the manoeuvre";
        }
        last = g.drive.InputVector;
    }
    ASSERT_EQ(used, (std::vector<int>{0, 1, 2, 3, 0}));
    for (size_t i = 0; i < inputs.size(); ++i) {
        // The stick as it was, not normalised.
        const Vector2 d = before[i];
        const Vector2 expected[] = {{0, -1}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
        EXPECT_NEAR(inputs[i].x, expected[used[i]].x, 1e-5f) << i;
        EXPECT_NEAR(inputs[i].y, expected[used[i]].y, 1e-5f) << i;
    }
    EXPECT_EQ(g.ai.stuckStrategy, 1);

    // Moving on: the next stuck check that sees the car go counts from 0 again.
    const double from = g.Now();
    while (g.Now() < from + 2.5) {
        g.carObject.GetTransform().SetPosition(g.carObject.GetTransform().Position() + Vector3(0, 0, 0.1f));
        g.Frame();
    }
    EXPECT_EQ(g.ai.stuckStrategy, 0);
    EXPECT_EQ(g.ai.aiState, AiVehicleController::State::PathFollow);
    EXPECT_TRUE(g.ai.IsMoving());
}

TEST(AiVehicleController, OffTheMeshTheLastPathsMoveEndsAndTheWayBackIsWaitedForAtMostFiveSeconds) {
    ControllerGame g;
    g.Frame();
    ASSERT_EQ(g.Routines(), 3);
    // The car leaves the mesh: no path; its nearest point lies behind it.
    g.nav.status = NavMeshPathStatus::PathInvalid;
    g.nav.found = true;
    g.nav.nearest = Vector3(12, 0, 6);
    g.RunUntil(1.1);
    ASSERT_EQ(g.nav.pathTimes.size(), 2u);
    EXPECT_EQ(g.Routines(), 2) << "the path routine and the one move back: the path's move ended";
    EXPECT_LT(g.drive.InputVector.y, 0.0f) << "backing towards the point";

    // The car keeps going round that point, never reaching it and never stuck:
    // after five seconds the path routine stops waiting and plans again.
    const Vector3 centre = g.nav.nearest;
    while (g.Now() < 6.3) {
        const double angle = g.Now() * 0.4;
        g.carObject.GetTransform().SetPosition(centre + Vector3(4 * std::cos(angle), 0, 4 * std::sin(angle)));
        g.Frame();
        EXPECT_NE(g.ai.aiState, AiVehicleController::State::Stuck);
    }
    ASSERT_EQ(g.nav.pathTimes.size(), 3u);
    EXPECT_NEAR(g.nav.pathTimes[2] - g.nav.pathTimes[1], 5.0, 1.5 / 30);
    EXPECT_EQ(g.Routines(), 2) << "the old move back ended for the new one";
}

TEST(AiVehicleController, AStuckCarStopsTheWaitForTheWayBack) {
    ControllerGame g;
    g.nav.status = NavMeshPathStatus::PathInvalid;
    g.nav.found = true;
    g.nav.nearest = Vector3(12, 0, 6);
    // The car stands still: its second stuck check (2 s) finds it stuck.
    g.RunUntil(2.2);
    EXPECT_EQ(g.ai.stuckStrategy, 1) << "the first manoeuvre, not a wait for a point never reached";
    g.RunUntil(3.2);
    ASSERT_EQ(g.nav.pathTimes.size(), 2u);
    EXPECT_NEAR(g.nav.pathTimes[1] - g.nav.pathTimes[0], 3.0, 2.5 / 30)
        << "planned again once the manoeuvre's second is over";
}

TEST(AiVehicleController, TheStickIsEachControllersOutputOverItsNormaliser) {
    struct Case {
        std::string name;
        float angleNormalizer, distanceNormalizer;
        Vector2 stick;
    };
    // The point lies 3 m right and 10 m ahead of the car, the seeker 1 m
    // right and 2.5 m ahead: errors 2 and 7.5 for controllers of gain 1.
    const std::vector<Case> cases = {
        {"both scaled", 5, 100, {0.4f, 0.075f}},
        {"scaled and clamped", 1, 5, {1, 1}},
        {"a normaliser of 0 leaves the output as it is", 0, 10, {1, 0.75f}},
        {"negative normalisers turn the stick round", -4, -10, {-0.5f, -0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerGame g;
        g.ai.seakerOffset = Vector3(1, 0, 2.5f);
        g.ai.steeringController = PID(1, 0, 0);
        g.ai.accelerationController = PID(1, 0, 0);
        g.ai.angleNormalizer = c.angleNormalizer;
        g.ai.distanceNormalizer = c.distanceNormalizer;
        g.nav.corners = {g.ai.SeakerPos(), Vector3(13, 0, 20)};
        g.Frame();
        EXPECT_NEAR(g.drive.InputVector.x, c.stick.x, 1e-5f);
        EXPECT_NEAR(g.drive.InputVector.y, c.stick.y, 1e-5f);
    }
}

TEST(AiVehicleController, ARunOutPointFollowsEachLongSegmentAfterTheFirst) {
    ControllerGame g;
    g.ai.maxTurnDistance = 3;
    const Vector3 first(10, 0, 20), turn(20, 0, 20);
    g.nav.corners = {g.ai.SeakerPos(), first, turn};
    g.Frame();
    // At the first corner: the next point is 3 m along the turn, then the turn's end.
    g.carObject.GetTransform().SetPosition(first);
    g.Frame(2);
    const Vector3 runOut(13, 0, 20);
    g.carObject.GetTransform().SetPosition(runOut - Vector3(0.0f, 0.0f, g.ai.ThreshRadius() + 0.5f));
    g.Frame();
    EXPECT_LT(std::abs(g.drive.InputVector.x), 0.05f) << "the run-out point lies straight ahead";
    g.carObject.GetTransform().SetPosition(runOut);
    g.Frame(2);
    EXPECT_TRUE(g.ai.IsMoving());
    EXPECT_GT(g.drive.InputVector.x, 0.5f) << "now the turn's end, to the right";
}

TEST(AiVehicleController, CancellingRestartingOrDestroyingTheDriverLeavesNoStrayMove) {
    struct Case {
        std::string name;
        std::function<void(ControllerGame&)> act;
        int routines; // left a couple of frames later
    };
    const std::vector<Case> cases = {
        {"its cancellation", [](ControllerGame& g) { g.ai.cancellationTokenSource.Cancel(); }, 0},
        {"Run again", [](ControllerGame& g) { g.ai.Run(); }, 3},
        {"destroyed", [](ControllerGame& g) { g.scene.Destroy(g.ai); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerGame g;
        const int32_t owner = g.ai.InstanceId();
        g.Frame();
        ASSERT_EQ(g.Routines(), 3);
        c.act(g);
        g.Frame(2);
        EXPECT_EQ(g.engine.Tasks().CountOwnedBy(owner), c.routines);
        if (c.routines == 0) {
            g.drive.InputVector = Vector2(0.25f, 0.5f);
            g.Frame();
            EXPECT_EQ(g.drive.InputVector, Vector2(0.25f, 0.5f)) << "nothing steers any more";
        }
    }
}
