// A hit on a parked car of the demo city, through the game's own
// composition: the request on the car's entity carves the car body's voxels
// (its DestructableVoxels under carHolder), and nothing else takes the hit.
#include "core/bridge/MonoEntity.h"
#include "core/data/ApplyDestructionComp.h"
#include "host/scene/Scene.h"
#include "tests/support/StartScene.h"
#include "voxels/destruction/DestructableVoxels.h"

#include <gtest/gtest.h>

using namespace Kestrine;

TEST(CarBodyDamage, AHitOnACarCarvesItsBodyAndIsConsumed) {
    Testing::WithStartScene([](Host::AppContext& app) {
        Host::Scene& scene = app.engine.GetScene();
        Host::SceneObject* car = scene.FindObject("Parked Police 6");
        ASSERT_NE(car, nullptr);
        const auto* mono = car->GetBehaviour<MonoEntity>();
        ASSERT_NE(mono, nullptr);
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world));
        Host::SceneObject* body = car->FindChild("carHolder/Body");
        ASSERT_NE(body, nullptr);
        auto* voxels = body->GetBehaviour<VoxelEngine::DestructableVoxels>();
        ASSERT_NE(voxels, nullptr);
        const int cellsBefore = voxels->Container()->VoxelsCount();
        auto& requests = world->GetPool<ApplyDestructionComp>();
        ApplyDestructionComp& request = requests.Add(mono->Entity());
        request.point = car->GetTransform().Position() + Host::Vector3(0, 0.8f, 0);
        request.radius = 0.8f;
        for (int frame = 0; frame < 10; ++frame) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_FALSE(requests.Has(mono->Entity())) << "the request is applied and removed";
        EXPECT_EQ(voxels->Tally().hits, 1);
        EXPECT_GT(voxels->Tally().cellsRemoved, 0);
        EXPECT_EQ(voxels->Container()->VoxelsCount(), cellsBefore - voxels->Tally().cellsRemoved);
    });
}
