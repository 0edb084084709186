#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/RegisterPhysics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/RegisterRender.h"
#include "host/scene/Engine.h"
#include "voxels/RegisterVoxels.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/container/VoxelsContainer.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace VoxelEngine;

namespace {

struct Area {
    float minX, minZ, maxX, maxZ;
    std::string kind; // "Road" or "Walkable" (pavement)
};

struct Footprint {
    Host::Vector3 min{1e9f}, max{-1e9f};
};

bool Overlaps(const Footprint& f, const Area& a) {
    return f.min.x < a.maxX && f.max.x > a.minX && f.min.z < a.maxZ && f.max.z > a.minZ;
}

// World box of the container's mesh, from the eight corners of its bounds.
Footprint WorldBox(VoxelsContainer& container) {
    Footprint box;
    const Host::Bounds& b = container.DynamicMesh()->bounds;
    for (int corner = 0; corner < 8; ++corner) {
        Host::Vector3 local(corner & 1 ? b.Max().x : b.Min().x, corner & 2 ? b.Max().y : b.Min().y,
                            corner & 4 ? b.Max().z : b.Min().z);
        Host::Vector3 world = container.Object().GetTransform().TransformPoint(local);
        box.min = glm::min(box.min, world);
        box.max = glm::max(box.max, world);
    }
    return box;
}

} // namespace

// The demo city's voxel objects load their assets, get meshes and colliders,
// and stand where the street plan allows: buildings and props off the roads
// and pavements, cars off the pavements (on a road or in a lot beside it)
// and clear of the buildings and props.
TEST(DemoCity, VoxelObjectsAreMeshedAndKeepOffTheStreets) {
    Host::JobSystem jobs(0);
    Host::Engine engine;
    Host::PhysicsScene physics(engine);
    Host::BehaviourRegistry registry;
    Host::Resources resources(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), registry);
    Host::InstallPhysicsContent(physics, resources);
    Host::RegisterRenderBehaviours(registry);
    Host::RegisterPhysics(registry);
    RegisterVoxels(registry, resources);
    AddVoxelsSummary(engine);

    std::vector<Area> areas;
    auto plan = nlohmann::json::parse(resources.ReadFile("Nav/DemoCity.walkable.json").value_or("{}"));
    for (const auto& quad : plan.value("quads", nlohmann::json::array())) {
        float cx = quad["center"][0], cz = quad["center"][2], sx = quad["size"][0], sz = quad["size"][1];
        areas.push_back({cx - sx / 2, cz - sz / 2, cx + sx / 2, cz + sz / 2, quad["area"]});
    }
    ASSERT_FALSE(areas.empty());

    Host::ObjectHandle city = resources.LoadTemplate("Templates/Voxels/DemoCity");
    ASSERT_TRUE(city);
    Host::SceneObject& root = engine.GetScene().Instantiate(*city.Get());
    std::vector<VoxelsContainer*> containers = root.GetBehavioursInChildren<VoxelsContainer>();
    ASSERT_GT(containers.size(), 100u);
    for (VoxelsContainer* container : containers) container->SetJobSystem(jobs);
    for (int frame = 0; frame < 4; ++frame) {
        jobs.RunQueued();
        engine.RunFrame(1.0 / 60.0);
    }

    int cars = 0;
    std::vector<Footprint> carBoxes, standing; // cars; buildings and props
    for (VoxelsContainer* container : containers) {
        Host::SceneObject& object = container->Object();
        SCOPED_TRACE(object.Name());
        ASSERT_TRUE(container->IsInitialized());
        ASSERT_TRUE(container->DynamicMesh() && !container->DynamicMesh()->indices.empty());
        // A static object collides by its mesh; a physical one by a collider of
        // its own; a car's voxel body, under its carHolder, by the car's box.
        const bool isCar = object.Parent() && object.Parent()->Name() == "carHolder";
        if (isCar)
            EXPECT_NE(object.Parent()->Parent()->GetBehaviour<Host::BoxCollider>(), nullptr);
        else if (object.GetBehaviour<Host::Rigidbody>())
            ASSERT_NE(object.GetBehaviour<Host::Collider>(), nullptr);
        else
            ASSERT_NE(object.GetBehaviour<Host::MeshCollider>(), nullptr);
        Footprint box = WorldBox(*container);
        for (const Area& area : areas) {
            if (isCar)
                EXPECT_FALSE(area.kind == "Walkable" && Overlaps(box, area)) << "car on the pavement";
            else
                EXPECT_FALSE(Overlaps(box, area)) << "in the street at " << box.min.x << ", " << box.min.z;
        }
        if (isCar) {
            ++cars;
            carBoxes.push_back(box);
        } else if (!object.GetBehaviour<Host::Rigidbody>()) {
            standing.push_back(box);
        }
    }
    EXPECT_GT(cars, 0);
    // A car parked in a lot stands clear of the buildings and props there.
    for (const Footprint& car : carBoxes)
        for (const Footprint& other : standing)
            EXPECT_FALSE(car.min.x < other.max.x && car.max.x > other.min.x && car.min.z < other.max.z &&
                         car.max.z > other.min.z && car.min.y < other.max.y && car.max.y > other.min.y)
                << "car at " << car.min.x << ", " << car.min.z << " in a building or prop at " << other.min.x << ", "
                << other.min.z;

    // The colliders are in the world: a ray down onto the middle of each building lands on its top.
    for (Host::SceneObject* building : root.FindChild("Buildings")->Children()) {
        SCOPED_TRACE(building->Name());
        Footprint whole;
        for (VoxelsContainer* part : building->GetBehavioursInChildren<VoxelsContainer>()) {
            const Footprint box = WorldBox(*part);
            whole.min = glm::min(whole.min, box.min);
            whole.max = glm::max(whole.max, box.max);
        }
        const Host::Vector3 middle = (whole.min + whole.max) * 0.5f;
        Host::RaycastHit hit;
        ASSERT_TRUE(physics.World().Raycast(Host::Vector3(middle.x, 100, middle.z), Host::Vector3(0, -1, 0), hit));
        Host::SceneObject* block = physics.GetColliderObject(hit.collider);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->IsChildOf(*building));
        EXPECT_GT(hit.point.y, whole.max.y * 0.75f) << "on its top";
    }

    const std::string line =
        "voxel objects: " + std::to_string(containers.size()) + " meshed of " + std::to_string(containers.size());
    std::vector<std::string> summary = engine.Summary();
    EXPECT_NE(std::find(summary.begin(), summary.end(), line), summary.end());

    engine.Shutdown();
    VoxelAssets::SetReader(nullptr);
    VoxelEngineConfig::SetLoader(nullptr);
}

// The city's ground holds everything that walks or drives out to the edge of
// the streets and beyond: roads are on their own layer, the rest is lawn, and
// the pit by the start street drops 10 m.
TEST(DemoCity, GroundCoversTheStreetsWithRoadsOnTheirLayerAndThePit) {
    Host::Engine engine;
    Host::PhysicsScene physics(engine);
    Host::BehaviourRegistry registry;
    Host::Resources resources(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), registry);
    Host::InstallPhysicsContent(physics, resources);
    Host::RegisterRenderBehaviours(registry);
    Host::RegisterPhysics(registry);
    Host::ObjectHandle ground = resources.LoadTemplate("Templates/City/Ground");
    ASSERT_TRUE(ground);
    engine.GetScene().Instantiate(*ground.Get());
    engine.RunFrame(1.0 / 60.0);
    const int road = physics.World().Layers().NameToLayer("Road");
    ASSERT_GE(road, 0);

    struct Probe {
        float x, z;
        bool onRoad;
        float height;
    };
    const Probe probes[] = {
        {0, 20, true, 0},      {-40, -58, true, 0}, {43, 0, true, 0},      {20, 40, true, 0},
        {-59, -37, true, 0},   {20, 20, false, 0},  {-50, 50, false, 0},   {59.5f, -59.5f, false, 0},
        {120, -120, false, 0}, {0, 70, false, 0},   {10, -62, false, -10}, {6, -59, false, 0},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.z);
        Host::RaycastHit hit;
        ASSERT_TRUE(physics.World().Raycast({probe.x, 5, probe.z}, {0, -1, 0}, hit, 50));
        EXPECT_NEAR(hit.point.y, probe.height, 1e-3f);
        Host::SceneObject* object = physics.GetColliderObject(hit.collider);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->Layer() == road, probe.onRoad);
    }
    // No gap anywhere across the streets (but the pit's opening).
    for (float x = -79; x <= 79; x += 2)
        for (float z = -79; z <= 79; z += 2) {
            if (x > 8 && x < 12 && z > -64 && z < -60) continue;
            Host::RaycastHit hit;
            EXPECT_TRUE(physics.World().Raycast({x, 5, z}, {0, -1, 0}, hit, 5.5f) && std::abs(hit.point.y) < 1e-3f)
                << hit.point.y << " " << x << ", " << z;
        }
    engine.Shutdown();
}
