#include "host/camera/Camera.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/random/SeededRandom.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficSimulation.h"
#include "host/traffic/TrafficVehicle.h"
#include "host/traffic/VehicleLights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace Host;

namespace {

// A rectangular loop of 80 x 40 m (or as asked): one lane driving round
// clockwise seen from above, and, when asked, a second one 3 m inside it the
// other way.
TrafficNetworkAsset Loop(bool twoLanes, float x = 40, float z = 20) {
    TrafficNetworkAsset asset;
    asset.speedLimit = 36.0f; // 10 m/s
    const Vector3 outer[] = {{-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z}};
    for (int i = 0; i < 4; ++i)
        asset.waypoints.push_back({"out " + std::to_string(i), outer[i], {"out " + std::to_string((i + 1) % 4)}});
    if (twoLanes) {
        const float ix = x - 3, iz = z - 3;
        const Vector3 inner[] = {{-ix, 0, -iz}, {ix, 0, -iz}, {ix, 0, iz}, {-ix, 0, iz}};
        for (int i = 0; i < 4; ++i)
            asset.waypoints.push_back({"in " + std::to_string(i), inner[i], {"in " + std::to_string((i + 1) % 4)}});
    }
    return asset;
}

// Distance of a point from the nearest lane of the network, and the name of
// that lane's first waypoint.
std::pair<float, std::string> OffLane(const TrafficNetwork& network, const Vector3& p) {
    std::pair<float, std::string> best{std::numeric_limits<float>::max(), ""};
    for (const auto& [from, to] : network.Segments()) {
        const Vector3 a = network.At(from).position, b = network.At(to).position;
        if (float d = Distance(Lerp(a, b, ProjectOnSegment(a, b, p)), p); d < best.first)
            best = {d, network.At(from).name.substr(0, 2)};
    }
    return best;
}

// A city's grid of streets, as the demo's lanes are made: along x = s and
// z = s for each s of `streets`, one lane each way driving on the right,
// `lane` off the street's middle, beginning and ending `crossing` from each
// crossing's centre. At a crossing a car goes straight on, turns right or
// turns left wherever the street it turns into goes on; a turn runs through
// the point where its two lanes meet.
TrafficNetworkAsset Grid(const std::vector<float>& streets, float lane, float crossing) {
    struct Dir {
        bool alongZ;
        float sign, offset;
    };
    const std::map<char, Dir> dirs = {
        {'N', {true, 1, lane}}, {'S', {true, -1, -lane}}, {'E', {false, 1, -lane}}, {'W', {false, -1, lane}}};
    const std::map<char, char> right = {{'N', 'E'}, {'E', 'S'}, {'S', 'W'}, {'W', 'N'}};
    const std::map<char, char> left = {{'E', 'N'}, {'S', 'E'}, {'W', 'S'}, {'N', 'W'}};
    auto name = [&](char d, float at, float cross, const std::string& side) {
        return std::to_string(static_cast<int>(at)) + d + std::to_string(static_cast<int>(cross)) + " " + side;
    };
    auto point = [&](char d, float at, float along) {
        const Dir& dir = dirs.at(d);
        return dir.alongZ ? Vector3(at + dir.offset, 0, along) : Vector3(along, 0, at + dir.offset);
    };
    auto goesOn = [&](char d, float after) {
        return std::any_of(streets.begin(), streets.end(),
                           [&](float s) { return s * dirs.at(d).sign > after * dirs.at(d).sign; });
    };
    TrafficNetworkAsset asset;
    asset.speedLimit = 40.0f;
    for (const auto& [d, dir] : dirs)
        for (const float at : streets) {
            std::vector<float> crossings = streets;
            std::sort(crossings.begin(), crossings.end(),
                      [&](float a, float b) { return a * dir.sign < b * dir.sign; });
            for (size_t i = 0; i < crossings.size(); ++i) {
                const float c = crossings[i];
                if (i > 0) {
                    TrafficWaypointData in{name(d, at, c, "in"), point(d, at, c - crossing * dir.sign), {}};
                    if (goesOn(d, c)) in.next.push_back(name(d, at, c, "out"));
                    for (const char turn : {right.at(d), left.at(d)})
                        if (goesOn(turn, at)) {
                            const std::string corner = name(d, at, c, std::string("turn ") + turn);
                            asset.waypoints.push_back(
                                {corner, point(turn, c, at + dir.offset), {name(turn, c, at, "out")}});
                            in.next.push_back(corner);
                        }
                    asset.waypoints.push_back(in);
                }
                if (i + 1 < crossings.size())
                    asset.waypoints.push_back({name(d, at, c, "out"),
                                               point(d, at, c + crossing * dir.sign),
                                               {name(d, at, crossings[i + 1], "in")}});
            }
        }
    return asset;
}

// A wide flat ground on a layer of its own: the probe and the spawn look past the road.
void AddGround(Scene& scene) {
    SceneObject& ground = scene.CreateObject("Ground");
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.SetLayer(1);
    ground.AddBehaviour<BoxCollider>().SetSize({200, 1, 200});
}

// A car's body: a box of a sedan's size over its wheels.
void AddCarBox(SceneObject& object) {
    BoxCollider& box = object.AddBehaviour<BoxCollider>();
    box.SetCenter({0, 0.95f, 0});
    box.SetSize({2.4f, 1.1f, 4.8f});
}

// Counts the bumps of a car into other traffic cars.
struct Bumps : Behaviour {
    template <class V>
    void Fields(V&) {}
    int count = 0;
    float hardest = 0;
    void OnCollisionEnter(const Collision& collision) override {
        const PhysicsScene* physics = PhysicsScene::Find(GetScene());
        const SceneObject* other = physics ? physics->GetColliderObject(collision.collider) : nullptr;
        if (!other || !other->GetBehaviour<TrafficVehicle>()) return;
        ++count;
        hardest = std::max(hardest, Magnitude(collision.relativeVelocity));
    }
};

struct TrafficLoop : ::testing::Test {
    Engine engine;
    Scene& scene = engine.GetScene();
    SeededRandom random{7};
    SceneObject& reference = scene.CreateObject("Camera");
    TrafficSimulation& traffic = scene.CreateObject("Traffic").AddBehaviour<TrafficSimulation>();
    SceneObject& car = scene.CreateTemplate("Car");

    void Start(int cars, bool twoLanes) {
        car.AddBehaviour<TrafficVehicle>();
        car.AddBehaviour<VehicleLights>();
        traffic.maxVehicles = cars;
        traffic.spawnRadius = 0;
        traffic.despawnRadius = 1000;
        traffic.StartSimulation(reference, TrafficNetwork(Loop(twoLanes)), {car.Handle()}, random);
    }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) engine.RunFrame(1.0 / 60);
    }
    std::vector<SceneObject*> Cars() {
        std::vector<SceneObject*> found;
        for (TrafficVehicle* v : scene.FindAll<TrafficVehicle>()) found.push_back(&v->Object());
        return found;
    }
};

} // namespace

TEST_F(TrafficLoop, CarsKeepToTheirLanesAtTheLimitAndKeepTheirGaps) {
    Start(8, true);
    Run(1.0);
    ASSERT_EQ(traffic.Stats().active, 8);
    float worstOffLane = 0, closest = std::numeric_limits<float>::max(), fastest = 0;
    for (int frame = 0; frame < 20 * 60; ++frame) {
        engine.RunFrame(1.0 / 60);
        const auto cars = Cars();
        for (size_t i = 0; i < cars.size(); ++i) {
            const Vector3 p = cars[i]->GetTransform().Position();
            const auto [off, lane] = OffLane(traffic.Network(), p);
            worstOffLane = std::max(worstOffLane, off);
            for (size_t j = i + 1; j < cars.size(); ++j)
                if (const Vector3 q = cars[j]->GetTransform().Position(); OffLane(traffic.Network(), q).second == lane)
                    closest = std::min(closest, Distance(p, q));
        }
        fastest = std::max(fastest, traffic.Stats().meanSpeed);
    }
    EXPECT_LT(worstOffLane, 1.5f) << "a car left its lane";
    EXPECT_GE(closest, 5.0f) << "two cars in a lane came closer than a car's length and a metre";
    EXPECT_GT(fastest, 7.0f) << "the cars never got near the limit";
    EXPECT_LE(fastest, 10.0f + 1e-3f) << "a car broke the limit";
    EXPECT_EQ(traffic.Stats().stuck, 0);
}

TEST_F(TrafficLoop, AStoppedCarStaysAndTheOneBehindQueuesThenBothGoOnFromWhereTheyStand) {
    Start(2, false);
    Run(3.0);
    auto cars = Cars();
    ASSERT_EQ(cars.size(), 2u);
    // The one the other follows stops.
    SceneObject* lead = cars[0];
    TrafficVehicle& driver = *lead->GetBehaviour<TrafficVehicle>();
    traffic.StopDriving(driver);
    EXPECT_FALSE(driver.IsDriven());
    const Vector3 stoppedAt = lead->GetTransform().Position();
    // The loop is 240 m: the other one catches up and stands behind it (for
    // less than the 8 s after which a jammed car is placed elsewhere).
    for (int frame = 0; frame < 40 * 60 && traffic.Stats().moving > 0; ++frame) engine.RunFrame(1.0 / 60);
    Run(2.0);
    EXPECT_LT(Distance(lead->GetTransform().Position(), stoppedAt), 1e-4f);
    SceneObject* follower = cars[1];
    const float gap = Distance(follower->GetTransform().Position(), stoppedAt);
    EXPECT_GT(gap, 5.0f);
    EXPECT_LT(gap, 9.0f) << "the car behind did not come up to the stopped one";
    EXPECT_TRUE(follower->GetBehaviour<VehicleLights>()->BrakeLightsOn());
    EXPECT_EQ(traffic.Stats().stopped, 1);

    const Vector3 queuedAt = follower->GetTransform().Position();
    traffic.ContinueDriving(driver);
    engine.RunFrame(1.0 / 60);
    EXPECT_LT(Distance(lead->GetTransform().Position(), stoppedAt), 0.2f) << "continued somewhere else";
    Run(3.0);
    EXPECT_GT(Distance(lead->GetTransform().Position(), stoppedAt), 5.0f);
    EXPECT_GT(Distance(follower->GetTransform().Position(), queuedAt), 5.0f);
    EXPECT_EQ(traffic.Stats().stopped, 0);
    EXPECT_EQ(traffic.Stats().moving, 2);
}

TEST_F(TrafficLoop, FewerActiveCarsGoBackToThePoolAndMoreReuseIt) {
    Start(6, true);
    Run(0.5);
    const int objects = scene.ObjectCount();
    ASSERT_EQ(traffic.Stats().active, 6);
    struct Case {
        int active, expected;
    };
    for (const Case c : {Case{2, 2}, Case{-3, 0}, Case{99, 6}, Case{4, 4}}) {
        traffic.SetActiveVehicles(c.active);
        Run(0.5);
        EXPECT_EQ(traffic.Stats().active, c.expected) << c.active;
        EXPECT_EQ(scene.ObjectCount(), objects) << "the pool made or lost cars";
    }
    EXPECT_EQ(traffic.Stats().respawned, 6); // back from 0 to 6

    // A removed car is kept, inactive, and comes back in place of a new one.
    SceneObject* removed = Cars().front();
    ASSERT_TRUE(traffic.RemoveVehicle(*removed));
    EXPECT_FALSE(removed->ActiveSelf());
    EXPECT_EQ(traffic.Stats().active, 3);
    traffic.SetActiveVehicles(6);
    Run(1.0);
    EXPECT_TRUE(removed->ActiveSelf());
    EXPECT_EQ(traffic.Stats().active, 6);
    EXPECT_EQ(scene.ObjectCount(), objects);
    SceneObject& stranger = scene.CreateObject("Parked");
    EXPECT_FALSE(traffic.RemoveVehicle(stranger));
}

TEST_F(TrafficLoop, WaypointRequestsWaitForTheStartAndDisabledOnesAreNeverDrivenTo) {
    EXPECT_FALSE(traffic.EnableWaypointsByNames({"out 1"}));
    EXPECT_FALSE(traffic.DisableWaypointsByNames({"out 1"}, Vector3(0.0f)));
    Start(1, false);
    EXPECT_TRUE(traffic.DisableWaypointsByNames({"out 2"}, Vector3(0.0f)));
    EXPECT_FALSE(traffic.Network().Usable(traffic.Network().IndexOf("out 2")));
    // The car drives up to the segment that leads to the switched-off
    // waypoint and waits at its start (or, left waiting unseen, is placed
    // again on a lane still open): it never drives along the top of the loop.
    bool waited = false;
    for (int frame = 0; frame < 40 * 60; ++frame) {
        engine.RunFrame(1.0 / 60);
        const Vector3 p = Cars().front()->GetTransform().Position();
        ASSERT_FALSE(p.z > 18.0f && p.x > -37.0f) << "drove towards the switched-off waypoint";
        if (Distance(p, traffic.Network().At(traffic.Network().IndexOf("out 1")).position) < 1.5f &&
            traffic.Stats().moving == 0)
            waited = true;
    }
    EXPECT_TRUE(waited);

    EXPECT_TRUE(traffic.EnableWaypointsByNames({"out 2"}));
    Run(2.0);
    EXPECT_EQ(traffic.Stats().moving, 1);
    // A sphere takes every waypoint inside it, the boundary too; all come back.
    traffic.DisableWaypointsInSphere(Vector3(-40, 0, 0), 20.0f);
    EXPECT_FALSE(traffic.Network().Usable(traffic.Network().IndexOf("out 0")));
    EXPECT_FALSE(traffic.Network().Usable(traffic.Network().IndexOf("out 1")));
    EXPECT_TRUE(traffic.Network().Usable(traffic.Network().IndexOf("out 2")));
    traffic.EnableAllWaypoints();
    for (int i = 0; i < traffic.Network().Count(); ++i) EXPECT_TRUE(traffic.Network().Usable(i));
}

TEST(TrafficSeed, TheSameSeedDrivesTheSameTraffic) {
    auto run = [](uint64_t seed) {
        Engine engine;
        Scene& scene = engine.GetScene();
        SeededRandom random(seed);
        SceneObject& reference = scene.CreateObject("Camera");
        SceneObject& car = scene.CreateTemplate("Car");
        car.AddBehaviour<TrafficVehicle>();
        auto& traffic = scene.CreateObject("Traffic").AddBehaviour<TrafficSimulation>();
        traffic.maxVehicles = 5;
        traffic.spawnRadius = 0;
        TrafficNetworkAsset asset = Loop(true);
        // A crossing: the outer lane may cut across to the inner one.
        asset.waypoints[1].next.push_back("in 3");
        traffic.StartSimulation(reference, TrafficNetwork(asset), {car.Handle()}, random);
        for (int i = 0; i < 600; ++i) engine.RunFrame(1.0 / 60);
        std::vector<Vector3> at;
        for (TrafficVehicle* v : scene.FindAll<TrafficVehicle>()) at.push_back(v->GetTransform().Position());
        return at;
    };
    const auto first = run(3), again = run(3), other = run(4);
    ASSERT_EQ(first.size(), 5u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
}

TEST(TrafficNetworkAsset, UnknownAndSelfLinksAndTwinNamesAreDropped) {
    TrafficNetworkAsset asset;
    asset.waypoints = {{"a", {0, 0, 0}, {"b", "nowhere", "a"}}, {"b", {10, 0, 0}, {"a"}}, {"a", {5, 0, 5}, {"b"}}};
    const TrafficNetwork network(asset);
    EXPECT_EQ(network.Count(), 2);
    ASSERT_EQ(network.Segments().size(), 2u);
    EXPECT_EQ(network.At(0).next, std::vector<int>{1});
    EXPECT_EQ(network.NearestSegment({5, 0, 1}, {1, 0, 0}), 0);
    EXPECT_EQ(network.NearestSegment({5, 0, 1}, {-1, 0, 0}), 1);
}

// A crossing whose turns run through waypoints of their own (where the two
// lanes meet) is one crossing: the turns join it where they meet the lanes
// they turn into, not only where the choice is made. The lanes between
// crossings, and a bend with no choice, belong to none.
TEST(TrafficNetworkAsset, TurnsThroughTheirOwnWaypointsBelongToTheirCrossing) {
    TrafficNetworkAsset asset;
    asset.waypoints = {
        {"south in", {1, 0, -7}, {"north out", "south turn east"}},
        {"south turn east", {1, 0, -1}, {"east out"}},
        {"west in", {-7, 0, -1}, {"east out", "west turn north"}},
        {"west turn north", {1, 0, -1}, {"north out"}},
        {"north out", {1, 0, 7}, {"bend"}},
        {"east out", {7, 0, -1}, {"far"}},
        {"bend", {1, 0, 30}, {"beyond"}},
        {"beyond", {30, 0, 30}, {}},
        {"far", {40, 0, -1}, {}},
    };
    const TrafficNetwork network(asset);
    EXPECT_EQ(network.JunctionCount(), 1);
    const int crossing = network.At(network.IndexOf("south in")).junction;
    ASSERT_GE(crossing, 0);
    for (const char* name : {"south turn east", "west in", "west turn north", "north out", "east out"})
        EXPECT_EQ(network.At(network.IndexOf(name)).junction, crossing) << name;
    for (const char* name : {"bend", "beyond", "far"})
        EXPECT_EQ(network.At(network.IndexOf(name)).junction, -1) << name;
}

TEST(TrafficBodies, ADynamicCarDrivesByVelocityAtItsLaneHeightAndAKinematicOneByMovePosition) {
    for (const bool kinematic : {false, true}) {
        Engine engine;
        PhysicsScene physics(engine);
        Scene& scene = engine.GetScene();
        SeededRandom random(5);
        SceneObject& car = scene.CreateTemplate("Car");
        car.AddBehaviour<TrafficVehicle>();
        Rigidbody& body = car.AddBehaviour<Rigidbody>();
        body.SetKinematic(kinematic);
        car.AddBehaviour<BoxCollider>();
        auto& traffic = scene.CreateObject("Traffic").AddBehaviour<TrafficSimulation>();
        traffic.maxVehicles = 1;
        traffic.spawnRadius = 0;
        traffic.StartSimulation(scene.CreateObject("Camera"), TrafficNetwork(Loop(false)), {car.Handle()}, random);
        for (int i = 0; i < 180; ++i) engine.RunFrame(1.0 / 60);
        Rigidbody* driven = scene.FindFirst<Rigidbody>();
        ASSERT_NE(driven, nullptr);
        EXPECT_EQ(driven->IsKinematic(), kinematic);
        const Vector3 before = driven->GetTransform().Position();
        const float speed = traffic.Stats().meanSpeed;
        EXPECT_GT(speed, 5.0f);
        for (int i = 0; i < 30; ++i) engine.RunFrame(1.0 / 60);
        const Vector3 after = driven->GetTransform().Position();
        // Half a second's drive, a corner perhaps on the way.
        EXPECT_GT(Distance(before, after), speed * 0.5f * 0.7f) << kinematic;
        EXPECT_LT(Distance(before, after), speed * 0.5f * 1.1f) << kinematic;
        EXPECT_NEAR(after.y, 0.0f, 0.05f) << "fell off its lane's height";
        if (!kinematic) {
            EXPECT_NEAR(Magnitude(driven->Velocity()), traffic.Stats().meanSpeed, 0.5f);
        }
    }
}

// Cars with dynamic bodies of a car's size, as traffic in view drives them,
// on a grid of three streets each way laid out as the city's: a minute with
// nobody bumping into anybody, at crossings, at corners and in the lanes,
// and still on the move.
TEST(TrafficBodies, DynamicCarsOnAGridOfCrossingsNeverBumpIntoEachOther) {
    struct Case {
        int cars;
        uint64_t seed;
    };
    for (const Case c : {Case{16, 11}, Case{16, 3}}) {
        Engine engine;
        PhysicsScene physics(engine);
        Scene& scene = engine.GetScene();
        SeededRandom random(c.seed);
        AddGround(scene);
        SceneObject& car = scene.CreateTemplate("Car");
        car.AddBehaviour<TrafficVehicle>();
        car.AddBehaviour<VehicleLights>();
        car.AddBehaviour<Rigidbody>().SetMass(1200);
        AddCarBox(car);
        car.AddBehaviour<Bumps>();
        auto& traffic = scene.CreateObject("Traffic").AddBehaviour<TrafficSimulation>();
        traffic.maxVehicles = c.cars;
        traffic.spawnRadius = 0;
        traffic.despawnRadius = 1000;
        traffic.probeRadius = 1.1f;
        traffic.probeMask = ~(1u << 1);
        traffic.StartSimulation(scene.CreateObject("Camera"), TrafficNetwork(Grid({-40, 0, 40}, 2.0f, 7.0f)),
                                {car.Handle()}, random);
        float speeds = 0;
        int samples = 0;
        for (int frame = 0; frame < 60 * 60; ++frame) {
            engine.RunFrame(1.0 / 60);
            speeds += traffic.Stats().meanSpeed * static_cast<float>(traffic.Stats().moving);
            samples += traffic.Stats().active;
        }
        int bumps = 0;
        float hardest = 0;
        for (Bumps* b : scene.FindAll<Bumps>()) {
            bumps += b->count;
            hardest = std::max(hardest, b->hardest);
            EXPECT_FALSE(b->Object().GetBehaviour<Rigidbody>()->IsKinematic());
        }
        EXPECT_EQ(traffic.Stats().active, c.cars);
        EXPECT_EQ(bumps, 0) << c.cars << " cars; the hardest at " << hardest << " m/s";
        EXPECT_GT(speeds / static_cast<float>(std::max(1, samples)), 3.0f) << c.cars << " cars crawled";
    }
}

namespace {

// A square of two lanes 160 m across around a camera at its middle that
// looks east along the ground; traffic spawns in a ring of 40 to 120 m.
struct TrafficAroundACamera : ::testing::Test {
    Engine engine;
    PhysicsScene physics{engine};
    Scene& scene = engine.GetScene();
    SeededRandom random{11};
    SceneObject& eye = scene.CreateObject("Camera");
    Camera& camera = eye.AddBehaviour<Camera>();
    TrafficSimulation& traffic = scene.CreateObject("Traffic").AddBehaviour<TrafficSimulation>();
    SceneObject& car = scene.CreateTemplate("Car");
    std::map<const SceneObject*, std::pair<bool, Vector3>> last; // active, where, a frame ago
    int placed = 0;
    int behindTheWall = 0; // placed within the view's edges, the wall between
    bool walled = false;   // a wall 30 m east, 60 m wide, hides what lies behind it
    std::vector<std::string> faults;

    void Start(int cars, int atStart) {
        eye.SetTag(Camera::MainCameraTag);
        eye.GetTransform().SetPositionAndRotation(Vector3(0, 1.5f, 0), LookRotation(Vector3(1, 0, 0)));
        camera.aspectOverride = 1.5f;
        car.AddBehaviour<TrafficVehicle>();
        traffic.maxVehicles = cars;
        traffic.startVehicles = atStart;
        traffic.spawnRadius = 40;
        traffic.despawnRadius = 120;
        traffic.StartSimulation(eye, TrafficNetwork(Loop(true, 80, 80)), {car.Handle()}, random);
    }
    // Where the camera sees, by its own projection: a placement there, or
    // outside the ring, is a fault.
    bool Seen(const Vector3& p) const {
        const Vector3 v = camera.WorldToViewportPoint(p);
        return v.z > 0 && v.x >= 0 && v.x <= 1 && v.y >= 0 && v.y <= 1;
    }
    // The sight line from the camera crosses the wall, a metre inside its ends.
    bool BehindTheWall(const Vector3& p) const { return p.x > 31.0f && std::abs(p.z * 30.0f / p.x) < 29.0f; }
    void Scenario(int atStart);
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.RunFrame(1.0 / 60);
            const Vector3 centre = eye.GetTransform().Position();
            for (TrafficVehicle* v : scene.FindAll<TrafficVehicle>()) {
                const SceneObject& o = v->Object();
                const Vector3 p = o.GetTransform().Position();
                const auto was = last.find(&o);
                // A car appears: made, back from the pool, or moved elsewhere.
                const bool appeared = o.ActiveSelf() && (was == last.end() || !was->second.first ||
                                                         Distance(was->second.second, p) > 3.0f);
                last[&o] = {o.ActiveSelf(), p};
                if (!appeared) continue;
                ++placed;
                const float d = Distance(Vector3(p.x, 0, p.z), Vector3(centre.x, 0, centre.z));
                if (Seen(p) && walled && BehindTheWall(p)) {
                    ++behindTheWall;
                } else if (Seen(p)) {
                    faults.push_back("in view at frame " + std::to_string(i));
                }
                if (d < 40.0f || d > 120.0f) faults.push_back("at " + std::to_string(d) + " m");
            }
        }
    }
};

} // namespace

// Cars appear out of view in the ring: at the start, which fills it at
// once, after a count raised later, and around a camera that has moved;
// cars left beyond the ring go back to the pool and come out of it again.
void TrafficAroundACamera::Scenario(int atStart) {
    Start(10, atStart);
    Frames(1);
    EXPECT_EQ(traffic.Stats().active, atStart) << "the start's fill left the ring short";
    Frames(60);
    traffic.SetActiveVehicles(10);
    Frames(120);
    EXPECT_EQ(traffic.Stats().active, 10);
    // 300 m north every car is beyond the ring and none is in it.
    eye.GetTransform().SetPosition(Vector3(0, 1.5f, 300));
    Frames(2);
    EXPECT_EQ(traffic.Stats().active, 0) << "cars beyond the ring stayed";
    eye.GetTransform().SetPosition(Vector3(0, 1.5f, 150));
    Frames(300);
    EXPECT_EQ(traffic.Stats().active, 10);
    EXPECT_EQ(traffic.Stats().spawned - traffic.Stats().respawned, 10) << "the pool made new cars";
    EXPECT_GE(placed, 20);
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first " << faults.front();
}

TEST_F(TrafficAroundACamera, TheStartFillsTheRingOutOfView) { Scenario(10); }

TEST_F(TrafficAroundACamera, ACountRaisedLaterFillsTheRingOutOfView) { Scenario(0); }

// With the walls' layers given, a place within the view's edges that a wall
// hides takes cars too (the start fills more of the ring), and the open view
// still none.
TEST_F(TrafficAroundACamera, AWallHidesPlacesWithinTheViewButTheOpenViewStaysEmpty) {
    SceneObject& wall = scene.CreateObject("Wall");
    wall.SetLayer(5);
    wall.GetTransform().SetPosition(Vector3(30, 5, 0));
    wall.AddBehaviour<BoxCollider>().SetSize(Vector3(1, 10, 60));
    walled = true;
    traffic.occluderMask = 1u << 5;
    Start(10, 10);
    Frames(240);
    EXPECT_EQ(traffic.Stats().active, 10);
    EXPECT_GT(behindTheWall, 0) << "no car came behind the wall";
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first " << faults.front();
}

namespace {

// Counts the hits of a traffic car on anything but the ground.
struct Hits : Behaviour {
    template <class V>
    void Fields(V&) {}
    int count = 0;
    void OnCollisionEnter(const Collision& collision) override {
        const PhysicsScene* physics = PhysicsScene::Find(GetScene());
        const SceneObject* other = physics ? physics->GetColliderObject(collision.collider) : nullptr;
        if (other && other->Name() != "Ground") ++count;
    }
};

} // namespace

// The lane round the loop is lined with parked cars (static boxes of a car's
// size) standing in it, a gap between each two, the first a few metres past
// each corner: a car is placed only where its whole length fits with room to
// spare, starts slowly enough to stop before the parked car ahead, and sees
// the one just round a corner while it still points elsewhere.
TEST(TrafficBodies, CarsPlacedAmongCarsParkedInTheLaneNeitherOverlapNorRunIntoThem) {
    struct Case {
        float gap; // m between two parked cars' ends
        uint64_t seed;
    };
    for (const Case c : {Case{4.6f, 1}, Case{4.6f, 2}, Case{12.0f, 1}, Case{12.0f, 2}}) {
        Engine engine;
        PhysicsScene physics(engine);
        Scene& scene = engine.GetScene();
        SeededRandom random(c.seed);
        AddGround(scene);
        const TrafficNetworkAsset asset = Loop(false);
        std::vector<std::pair<Vector3, Vector3>> parked; // centre, along the lane
        for (size_t i = 0; i < asset.waypoints.size(); ++i) {
            const Vector3 a = asset.waypoints[i].position;
            const Vector3 b = asset.waypoints[(i + 1) % asset.waypoints.size()].position;
            const Vector3 lane = Normalized(b - a);
            for (float along = 8.0f; along + 8.0f < Distance(a, b); along += 4.8f + c.gap) {
                SceneObject& box = scene.CreateObject("Parked");
                box.GetTransform().SetPositionAndRotation(a + lane * along, LookRotation(lane));
                AddCarBox(box);
                parked.emplace_back(a + lane * along, lane);
            }
        }
        SceneObject& car = scene.CreateTemplate("Car");
        car.AddBehaviour<TrafficVehicle>();
        car.AddBehaviour<Rigidbody>().SetMass(1200);
        AddCarBox(car);
        car.AddBehaviour<Hits>();
        auto& traffic = scene.CreateObject("Traffic").AddBehaviour<TrafficSimulation>();
        traffic.maxVehicles = 12;
        traffic.spawnRadius = 0;
        traffic.probeRadius = 1.1f;
        traffic.probeMask = ~(1u << 1);
        traffic.StartSimulation(scene.CreateObject("Camera"), TrafficNetwork(asset), {car.Handle()}, random);
        engine.RunFrame(1.0 / 60);
        for (TrafficVehicle* v : scene.FindAll<TrafficVehicle>()) {
            const Vector3 p = v->GetTransform().Position();
            for (const auto& [centre, lane] : parked) {
                const float along = std::abs(glm::dot(p - centre, lane));
                EXPECT_FALSE(along < 4.8f + 0.5f && Magnitude(p - centre - lane * glm::dot(p - centre, lane)) < 2.4f)
                    << c.gap << " m gaps, seed " << c.seed << ": placed " << along << " m from a parked car";
            }
        }
        for (int frame = 0; frame < 5 * 60; ++frame) engine.RunFrame(1.0 / 60);
        int hits = 0;
        for (Hits* h : scene.FindAll<Hits>()) hits += h->count;
        EXPECT_EQ(hits, 0) << c.gap << " m gaps, seed " << c.seed;
    }
}

// A car parked in a lane of the city's grid (a static box of a car's size)
// takes that lane out of the routes: no car is placed in it or turns into
// it, so none queues behind the parked car; when it leaves, the lane is
// driven again.
TEST(TrafficBodies, ALaneSomethingStandsInIsLeftOutOfTheRoutesUntilItIsFree) {
    Engine engine;
    PhysicsScene physics(engine);
    Scene& scene = engine.GetScene();
    SeededRandom random(4);
    SceneObject& parked = scene.CreateObject("Parked");
    parked.GetTransform().SetPosition({2.6f, 0, -25.6f});
    AddCarBox(parked);
    SceneObject& car = scene.CreateTemplate("Car");
    car.AddBehaviour<TrafficVehicle>();
    auto& traffic = scene.CreateObject("Traffic").AddBehaviour<TrafficSimulation>();
    traffic.maxVehicles = 16;
    traffic.spawnRadius = 0;
    traffic.despawnRadius = 1000;
    traffic.probeRadius = 1.1f;
    traffic.StartSimulation(scene.CreateObject("Camera"), TrafficNetwork(Grid({-40, 0, 40}, 2.0f, 7.0f)),
                            {car.Handle()}, random);
    // The stretch of the lane behind the parked car.
    const auto behind = [](const Vector3& p) { return p.x > 1.0f && p.x < 3.0f && p.z > -36.0f && p.z < -28.0f; };
    const auto drivenBehind = [&] {
        int count = 0;
        for (TrafficVehicle* v : scene.FindAll<TrafficVehicle>())
            count += v->Object().ActiveSelf() && behind(v->GetTransform().Position()) ? 1 : 0;
        return count;
    };
    int frames = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        engine.RunFrame(1.0 / 60);
        frames += drivenBehind() > 0 ? 1 : 0;
    }
    EXPECT_EQ(frames, 0) << "frames with a car in the lane behind the parked car";
    EXPECT_EQ(traffic.Stats().active, 16);
    EXPECT_GT(traffic.Stats().moving, 8);

    scene.Destroy(parked);
    frames = 0;
    for (int frame = 0; frame < 60 * 60; ++frame) {
        engine.RunFrame(1.0 / 60);
        frames += drivenBehind() > 0 ? 1 : 0;
    }
    EXPECT_GT(frames, 0) << "the lane stayed out of the routes";
}
