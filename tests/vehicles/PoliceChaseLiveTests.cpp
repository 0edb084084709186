// The police chase through the game's own composition, on the police
// station scene: the player, wanted, waits on foot south of the central
// crossing; the station's far car takes up the chase, drives along the
// roads and round the corner to him without leaving the road, stops near
// him and lets its crew out; an officer who sees him follows him up.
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
#include "tests/support/EntityNamed.h"
#include "tests/support/StartScene.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/police/PoliceComps.h"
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
            // (out of view they would stand still, kinematic). Two stars.
            const Host::Vector3 stand(5.5f, 0, -20);
            playerObject->GetTransform().SetPosition(stand);
            world->GetPool<AddWantedScoreComp>().Add(world->NewEntity()).Score = 300;

            Host::Input& input = Host::InputModule::Find(scene)->Input();
            auto at = [&](Entity e) { return objects.Get(e).Transform->GetTransform().Position(); };
            const float startDistance = GroundDistance(carObject->GetTransform().Position(), stand);
            float nearest = startDistance, offRoad = 0, driven = 0;
            Host::Vector3 last = carObject->GetTransform().Position();
            bool chased = false, crewOut = false;
            std::optional<Entity> follower;
            float followerStart = 0, followerNearest = 0;
            auto& units = world->GetPool<PoliceUnitComp>();
            for (int frame = 0; frame < 40 * 60; ++frame) {
                app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
                const Host::Vector3 p = carObject->GetTransform().Position();
                chased = chased || world->GetPool<AiCarComp>().Has(*car);
                crewOut = crewOut || world->GetPool<DroppedCarComp>().Has(*car);
                if (!crewOut) {
                    driven += GroundDistance(p, last);
                    nearest = std::min(nearest, GroundDistance(p, at(player)));
                    const Host::NavMeshHit road = surface->Mesh().SamplePosition(p, Host::NavMesh::kUnlimited,
                                                                                 Host::NavAreaBit(Host::NavArea::Road));
                    offRoad = std::max(offRoad, road.hit ? GroundDistance(road.position, p) : 1e3f);
                }
                last = p;
                // Out of the car the crew faces north: the player walks up past them.
                if (crewOut && !follower) input.SetControlValue(Host::kLeftStickControl, Host::Vector2(0.0f, 1.0f));
                if (crewOut && !follower)
                    for (Entity e : world->GetFilter<Host::Ecs::Inc<PoliceUnitComp, HumanComp, GameObjectComp>>())
                        if (units.Get(e).FollowPlayer) {
                            follower = e;
                            followerStart = followerNearest = GroundDistance(at(e), at(player));
                        }
                if (follower) {
                    input.SetControlValue(Host::kLeftStickControl, Host::Vector2(0.0f));
                    if (!world->IsEntityAlive(*follower)) break;
                    followerNearest = std::min(followerNearest, GroundDistance(at(*follower), at(player)));
                    if (followerNearest < 2) break;
                }
            }
            std::printf("Chase: %.1f m from the player at first, %.1f m at the nearest, %.1f m driven, at most %.1f m "
                        "off the road; follower %.1f -> %.1f m\n",
                        startDistance, nearest, driven, offRoad, followerStart, followerNearest);
            EXPECT_TRUE(chased);
            EXPECT_TRUE(crewOut) << "the car never stopped near the player";
            EXPECT_LT(nearest, 9.0f) << "the car did not come up to the player";
            EXPECT_LT(offRoad, 0.5f) << "the car left the road";
            ASSERT_TRUE(follower) << "no officer followed the player";
            EXPECT_LT(followerNearest, 2.5f) << "the officer did not come up to the player";
        },
        kStationScene);
}
