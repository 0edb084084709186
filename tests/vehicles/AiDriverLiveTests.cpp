// The scene's AI driver in the demo city, through the game's own
// composition: a parked car set up the way a scene sets up a car for it
// (out of traffic, on its own wheels) drives to the player along the city's
// navigation mesh.
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoLink.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "host/nav/NavMeshSurface.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "tests/support/StartScene.h"
#include "vehicles/ai/AiVehicleController.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

using namespace Kestrine;

namespace {

// The nearest the point comes to the polyline, on the ground.
float GroundDistanceToPath(const Host::Vector3& p, const std::vector<Host::Vector3>& corners) {
    // Stays infinite when there are fewer than two corners, since there is no segment to measure.
    float best = std::numeric_limits<float>::infinity();
    const Host::Vector3 q(p.x, 0, p.z);
    for (size_t i = 1; i < corners.size(); ++i) {
        const Host::Vector3 a(corners[i - 1].x, 0, corners[i - 1].z), b(corners[i].x, 0, corners[i].z);
        const Host::Vector3 ab = b - a;
        const float length2 = glm::dot(ab, ab);
        // How far along the segment the point projects, as a fraction: from (0, 0) to (10, 0), the
        // point (4, 3) gives 40 / 100 = 0.4 and a distance of 3. Two equal corners would divide by
        // zero, so they use the start.
        const float t = length2 > 0 ? glm::dot(q - a, ab) / length2 : 0.0f;
        best = std::min(best, Host::Distance(Host::Lerp(a, b, t), q));
    }
    return best;
}

} // namespace

// Plans a route on the same mesh before the drive, then runs the whole game and measures the car
// against that route and the player. The route is a fixed yardstick: it is not planned again while
// the car moves.
TEST(AiDriverLive, AParkedCarWithAnAiDriverDrivesToThePlayerAlongTheNavigationPath) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Scene& scene = app.engine.GetScene();
        Host::Ecs::World* world = nullptr;
        // The world comes from the running game, so its absence has to end the test before the
        // pools are read.
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        const auto& players = world->GetPool<PlayerComp>().GetEntities();
        ASSERT_FALSE(players.empty());
        const Host::SceneObject* player = world->GetPool<GameObjectComp>().Get(players.front()).GameObject.Get();
        ASSERT_NE(player, nullptr);
        const Host::NavMeshSurface* surface = Host::NavMeshSurface::Find(scene);
        ASSERT_TRUE(surface && surface->Mesh().IsLoaded());

        Host::SceneObject* carObject = scene.FindObject("Parked Sedan 12");
        ASSERT_NE(carObject, nullptr);
        const CarLink* link = carObject->GetBehaviour<CarLink>();
        ASSERT_NE(link, nullptr);
        const CarComp& car = link->value;
        PlayerCar* drive = car.car.Get();
        ASSERT_NE(drive, nullptr);
        // The scene's part: the car on its own wheels, its PlayerCar on.
        if (Host::Rigidbody* body = car.rigidbody.Get()) body->SetKinematic(false);
        drive->SetEnabled(true);
        // Only one wheel set may be active: the traffic wheels go off and the driven ones come on.
        if (Host::SceneObject* wheels = car.wheels.Get()) wheels->SetActive(false);
        if (Host::SceneObject* control = car.wheelsControl.Get()) control->SetActive(true);

        auto& ai = carObject->AddBehaviour<AiVehicleController>();
        ai.car = HandleOf(*drive);
        ai.target = player->Handle();
        // The driver steers from a point 2.5 m ahead of the car, not from its centre.
        ai.seakerOffset = Host::Vector3(0, 0, 2.5f);
        ai.accelerationController = PID(5, 0.1f, 0);
        ai.steeringController = PID(2, 0.1f, 0);
        ai.distanceNormalizer = 100;
        ai.angleNormalizer = 5;

        const Host::Vector3 start = carObject->GetTransform().Position();
        const Host::Vector3 goal = player->GetTransform().Position();
        Host::NavMeshPath route;
        surface->Mesh().CalculatePath(ai.SeakerPos(), goal, -1, route);
        ASSERT_NE(route.status, Host::NavMeshPathStatus::PathInvalid);
        std::vector<Host::Vector3> way = route.corners;
        // The route starts at the seeker, ahead of the car. Putting the car's own position first
        // keeps that initial gap from counting as distance off the path.
        way.insert(way.begin(), start);
        const float startDistance = Host::Distance(start, goal);

        float nearest = startDistance, offPath = 0, driven = 0;
        Host::Vector3 last = start;
        // At most 1500 frames, so a car that never arrives ends the loop and fails the check on
        // the nearest distance.
        for (int i = 0; i < 25 * 60; ++i) {
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            const Host::Vector3 p = carObject->GetTransform().Position();
            driven += Host::Distance(p, last);
            last = p;
            // The player's position is read each frame, as the game may move the player; the start
            // distance and the route use the position before the drive.
            nearest = std::min(nearest, Host::Distance(p, player->GetTransform().Position()));
            // Keeps the worst distance of the whole drive, so a single wide swing is enough to
            // fail. It is taken before the loop can end, which includes the last frame.
            offPath = std::max(offPath, GroundDistanceToPath(p, way));
            if (nearest < 6) break;
        }
        // Printed ahead of the checks, so the figures are there whether the drive passes or fails.
        std::printf("AI driver: %.1f m from the player at first, %.1f m at the nearest, %.1f m driven, at most "
                    "%.1f m off the path of %.1f m, %zu corners\n",
                    startDistance, nearest, driven, offPath, route.Length(), route.corners.size());
        EXPECT_LT(nearest, 6.0f) << "the car did not reach the player";
        EXPECT_LT(offPath, 6.0f) << "the car left the path";
        EXPECT_TRUE(ai.PathLine() && ai.PathLine()->PositionCount() >= 2) << "the path is drawn";
    });
}
