// The police chase through the game's own composition, on the police
// station scene: the player, wanted, waits on foot south of the central
// crossing; the station's far car takes up the chase, gets out of the
// station's lot onto the road, drives along the roads and round the corner
// to him without leaving the road again, stops near him and lets its crew
// out; an officer who sees him follows him up.
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/input/InputModule.h"
#include "host/nav/NavAreas.h"
#include "host/nav/NavMeshSurface.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficSimulation.h"
#include "tests/support/EmptyLanes.h"
#include "tests/support/EntityNamed.h"
#include "tests/support/StartScene.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/traffic/TrafficComps.h"
#include "vehicles/wanted/WantedComps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

using namespace Kestrine;
using Host::Ecs::Entity;
using Testing::EntityNamed;

namespace {

float GroundDistance(const Host::Vector3& a, const Host::Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

const std::vector<std::string> kStationScene = {"--scene", "Scenes/PoliceStation.json", "--seed", "1"};

} // namespace

TEST(PoliceChaseLive, AStationCarChasesTheWantedPlayerAlongTheRoadsAndItsCrewFollowsHim) {
    Testing::WithStartScene(
        [](Host::AppContext& app) {
            Host::Scene& scene = app.engine.GetScene();
            Host::Ecs::World* world = nullptr;
            ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
            const Host::NavMeshSurface* surface = Host::NavMeshSurface::Find(scene);
            ASSERT_TRUE(surface && surface->Mesh().IsLoaded());
            const auto& players = world->GetPool<PlayerComp>().GetEntities();
            ASSERT_FALSE(players.empty());
            const Entity player = players.front();
            auto& objects = world->GetPool<GameObjectComp>();
            Host::SceneObject* playerObject = objects.Get(player).Transform.Get();
            ASSERT_NE(playerObject, nullptr);
            const std::optional<Entity> car = EntityNamed(scene, "Station Police 2");
            ASSERT_TRUE(car);
            const Host::SceneObject* carObject = objects.Get(*car).Transform.Get();
            ASSERT_NE(carObject, nullptr);

            // On the east pavement south of the central crossing: the camera,
            // looking north from behind him, has the station's cars in view
            // (out of view they would stand still, kinematic).
            const Host::Vector3 stand(5.5f, 0, -20);
            playerObject->GetTransform().SetPosition(stand);

            // The chase is not about traffic: the crossing and the street down
            // to him are emptied at once (the station's lot lies outside that
            // sphere), and the test waits for the cars elsewhere to go back to
            // the pool. Police cars left in traffic would take up the chase too.
            Testing::EmptyTheLanes(*world, Host::Vector3(2, 0, -8), 14);
            const Host::TrafficSimulation* traffic = scene.FindFirst<Host::TrafficSimulation>();
            ASSERT_NE(traffic, nullptr);
            for (int frame = 0; frame < 10 * 60 && (frame < 60 || traffic->Stats().active > 0); ++frame)
                app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            const int leftInTraffic = traffic->Stats().active;
            ASSERT_TRUE(world->IsEntityAlive(*car) && carObject->ActiveInHierarchy()) << "the clearing took the car";

            // Two stars. Taking the level asks for its traffic density; the
            // lanes' request follows it in the same frame, so they stay empty.
            world->GetPool<AddWantedScoreComp>().Add(world->NewEntity()).Score = 300;
            auto& wanted = world->GetPool<WantedComp>();
            const Host::Ecs::Filter& densityRequests = world->GetFilter<Host::Ecs::Inc<ChangeTrafficDensityComp>>();
            for (int frame = 0; frame < 60 && densityRequests.GetEntitiesCount() == 0; ++frame)
                app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            ASSERT_TRUE(wanted.Has(player) && wanted.Get(player).Stars == 2);
            Testing::StopNewTraffic(*world);

            Host::Input& input = Host::InputModule::Find(scene)->Input();
            auto at = [&](Entity e) { return objects.Get(e).Transform->GetTransform().Position(); };
            const float startDistance = GroundDistance(carObject->GetTransform().Position(), stand);
            float nearest = startDistance, offRoad = 0, driven = 0, onRoadAt = -1;
            Host::Vector3 last = carObject->GetTransform().Position();
            bool chased = false, crewOut = false;
            std::optional<Entity> follower;
            float followerStart = 0, followerNearest = 0, followerWalked = 0;
            Host::Vector3 followerLast{0.0f};
            int seenAt = 0;
            auto& units = world->GetPool<PoliceUnitComp>();
            for (int frame = 0; frame < 40 * 60; ++frame) {
                // Unseen, he is lost after 7 s at two stars, about as long as the
                // car needs to get out of the lot: his crime is reported again
                // every 5 s (a point of score, the level stays) until the car
                // is near, so the police keep looking for him.
                if (!crewOut && frame > 0 && frame % (5 * 60) == 0)
                    world->GetPool<AddWantedScoreComp>().Add(world->NewEntity()).Score = 1;
                app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
                const Host::Vector3 p = carObject->GetTransform().Position();
                chased = chased || world->GetPool<AiCarComp>().Has(*car);
                crewOut = crewOut || world->GetPool<DroppedCarComp>().Has(*car);
                if (!crewOut) {
                    driven += GroundDistance(p, last);
                    nearest = std::min(nearest, GroundDistance(p, at(player)));
                    const Host::NavMeshHit road = surface->Mesh().SamplePosition(p, Host::NavMesh::kUnlimited,
                                                                                 Host::NavAreaBit(Host::NavArea::Road));
                    const float off = road.hit ? GroundDistance(road.position, p) : 1e3f;
                    // The lot lies off the road: measured once the car is on it.
                    if (onRoadAt < 0 && off < 0.01f) onRoadAt = static_cast<float>(frame) / 60.0f;
                    if (onRoadAt >= 0) offRoad = std::max(offRoad, off);
                }
                last = p;
                // Out of the car the crew faces north: the player walks onto the
                // road, clear of them and their car, and up past them.
                if (crewOut && !follower)
                    input.SetControlValue(Host::kLeftStickControl,
                                          at(player).x > 0.5f ? Host::Vector2(-1.0f, 0.0f) : Host::Vector2(0.0f, 1.0f));
                if (crewOut && !follower)
                    for (Entity e : world->GetFilter<Host::Ecs::Inc<PoliceUnitComp, HumanComp, GameObjectComp>>())
                        if (units.Get(e).FollowPlayer) {
                            follower = e;
                            seenAt = frame;
                            followerLast = at(e);
                            followerStart = followerNearest = 1e3f; // until he waits
                        }
                // Seen as he passes them, he walks on for a second, then waits:
                // the officer has to come after him.
                if (follower) {
                    if (!world->IsEntityAlive(*follower)) break;
                    followerWalked += GroundDistance(at(*follower), followerLast);
                    followerLast = at(*follower);
                    const float gap = GroundDistance(at(*follower), at(player));
                    if (frame == seenAt + 60) {
                        input.SetControlValue(Host::kLeftStickControl, Host::Vector2(0.0f));
                        followerStart = followerNearest = gap;
                    }
                    if (frame > seenAt + 60) {
                        followerNearest = std::min(followerNearest, gap);
                        if (followerNearest < 2) break;
                    }
                }
            }
            std::printf(
                "Chase: %d cars left in traffic; %.1f m from the player at first, %.1f m at the nearest, %.1f m "
                "driven, on the road at %.1f s, at most %.1f m off it since; follower walked %.1f m after him, "
                "%.1f -> %.1f m\n",
                leftInTraffic, startDistance, nearest, driven, onRoadAt, offRoad, followerWalked, followerStart,
                followerNearest);
            EXPECT_TRUE(chased);
            EXPECT_GE(onRoadAt, 0.0f) << "the car never got out of the lot";
            EXPECT_TRUE(crewOut) << "the car never stopped near the player";
            EXPECT_LT(nearest, 9.0f) << "the car did not come up to the player";
            EXPECT_LT(offRoad, 0.5f) << "the car left the road";
            ASSERT_TRUE(follower) << "no officer followed the player";
            EXPECT_GT(followerWalked, 2.0f) << "the officer did not go after the player";
            EXPECT_LT(followerNearest, 2.5f) << "the officer did not come up to the player";
        },
        kStationScene);
}
