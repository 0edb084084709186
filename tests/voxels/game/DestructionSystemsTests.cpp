/*
 * Runs the destruction systems on small scenes of voxel blocks and reads the outcome from tallies,
 * component pools and the objects left in the scene. DestructionGame supplies the world: a test
 * builds inactive objects, wires their links, calls Start, and then adds hits or lets a body fall
 * while frames run. Voxel assets come from a map in memory through a static reader, which the
 * fixture sets and clears. The mass rule is checked on the fragment factory alone.
 */
#include "voxels/game/DestructionSystems.h"

#include "core/bridge/ColliderMonoEntity.h"
#include "core/bridge/CoreLinks.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/DestructibleComp.h"
#include "core/data/PanicCommandComp.h"
#include "core/data/PlayerComp.h"
#include "core/physics/EcsPhysicsEvents.h"
#include "core/physics/OnCollisionEnterChecker.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnSystems.h"
#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/MeshCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/render/MeshRenderer.h"
#include "tests/support/LiveGame.h"
#include "tests/support/TempContent.h"
#include "voxels/VoxelEngineConfig.h"
#include "voxels/destruction/TypedHandle.h"
#include "voxels/game/CustomFractureFactory.h"
#include "voxels/game/DestructionComps.h"
#include "voxels/grid/NativeArray3dSerializer.h"
#include "voxels/grid/Utilities.h"
#include "voxels/grid/VoxelAssets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Kestrine;
using VoxelEngine::TypedHandle;

namespace {

struct DestructionGame : Testing::LiveGame {
    Host::PhysicsScene physics{engine};
    GameConfig config;
    // The transparent comparator lets the asset reader look up a string_view without building a
    // string.
    std::map<std::string, std::string, std::less<>> files;
    ContentTest::TempContent content;
    Host::BehaviourRegistry behaviours;
    std::unique_ptr<Host::Resources> resources;

    DestructionGame() : LiveGame(1.0 / 50.0) {
        // In lockstep a job is seen done in the same frame in each run, so the frame counts and
        // times checked below do not depend on worker threads.
        engine.GetScene().Jobs().SetLockstep(true);
        ServiceLocator::Reg<Host::Ecs::World>(world.get());
        EcsPhysicsEvents::EcsWorld = world.get();
        // The reader looks in the map when an asset is asked for, so a file may be added after
        // this. It captures this object, which is why the destructor has to take it out again.
        VoxelEngine::VoxelAssets::SetReader([this](std::string_view path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        });
        VoxelEngine::VoxelEngineConfig::Reset();
        VoxelEngine::NativeArray3d<int> block(8, 8, 8);
        for (int& c : block.NativeArray.AsSpan()) c = VoxelEngine::Utilities::MakeCell(200, 120, 40);
        const auto bytes = VoxelEngine::NativeArray3dSerializer::Serialize(block, true);
        files["Voxels/Block.bytes"] = std::string(bytes.begin(), bytes.end());
        // The name must be the one the Sparks template gives as its behaviour type. Its MonoEntity
        // is also what lets a test count the spawned objects.
        behaviours.Register<MonoEntity>("MonoEntity");
        content.Write("Templates/Sparks.json", R"({"name": "Sparks", "behaviours": [{"type": "MonoEntity"}]})");
        resources = std::make_unique<Host::Resources>(scene, Host::ContentRoot(content.Root()), behaviours);
        // The tests below rely on these numbers: 30 seconds and a distance of 120 for recovery,
        // layer 13 and a mass of 1 to 20 for fragments, and 7 for the radius of a panic command.
        config.destructionRecoveryTime = 30;
        config.voxelsRecoverDistance = 120;
        config.fractureObjectsLayer = 13;
        config.voxelMass = 0.5f;
        config.fractureObjectsMassMinMax = {1, 20};
        config.speedFractureRadius.MinTime = 2;
        config.speedFractureRadius.MaxTime = 10;
        config.speedFractureRadius.LeftValue = 0;
        config.speedFractureRadius.RightValue = 1;
        config.playerConfig.actRadius = 7;
    }
    // The systems go first, while the config and resources injected into them still exist. The
    // static world pointer and the reader are cleared last in the body, before the members and the
    // base they point into are destroyed.
    ~DestructionGame() {
        systems.reset();
        engine.Shutdown();
        EcsPhysicsEvents::EcsWorld = nullptr;
        VoxelEngine::VoxelAssets::SetReader(nullptr);
    }

    std::vector<Host::SceneObject*> built; // inactive until Start, so their behaviours wake with their fields set

    // Wakes the objects in the order they were built, then adds the systems and runs ten frames,
    // 0.2 seconds, so that the scene has settled before a test acts on it. Links and fields must
    // be set before this call.
    void Start() {
        for (Host::SceneObject* object : built) object->SetActive(true);
        Group<ApplyDestructionSystem, DestructionsRecoverSystem, FractureCollisionSystem, SpawnSystem>(
            [this](Host::Ecs::Systems& s) { s.Inject(config).Inject(*resources); });
        for (int frame = 0; frame < 10; ++frame) Frame();
    }
    Host::SceneObject& Object(const std::string& name) {
        Host::SceneObject& object = scene.CreateObject(name, nullptr, false);
        built.push_back(&object);
        return object;
    }
    MonoEntity& Mono(Host::SceneObject& object) {
        auto& mono = object.AddBehaviour<MonoEntity>();
        mono.autoMake = true;
        return mono;
    }
    // A block of 8³ cells, one unit wide, standing on the ground at x.
    Host::SceneObject& Voxels(const std::string& name, Host::Vector3 at) {
        Host::SceneObject& object = Object(name);
        object.GetTransform().SetPosition(at);
        object.GetTransform().SetLocalScale(Host::Vector3(0.125f));
        object.AddBehaviour<Host::MeshRenderer>();
        object.AddBehaviour<Host::MeshCollider>();
        // The path is a key of the files map, filled in by the constructor. Eight cells at a scale
        // of 0.125 give the block its width of one unit.
        object.AddBehaviour<VoxelEngine::VoxelsContainer>().Asset.path = "Voxels/Block.bytes";
        return object;
    }
    // Adds to a voxel block what a recoverable breakable needs: the fracture object, an entity,
    // and two links holding typed handles to them. The handles point at behaviours of this same
    // object, so those are added first.
    Host::SceneObject& Breakable(const std::string& name, Host::Vector3 at) {
        Host::SceneObject& object = Voxels(name, at);
        auto& fracture = object.AddBehaviour<VoxelEngine::VoxelsFractureObject>();
        MonoEntity& mono = Mono(object);
        object.AddBehaviour<FractureLink>().value.fractureObject = TypedHandle(fracture);
        object.AddBehaviour<ColliderMonoEntity>().monoEntity = TypedHandle(mono);
        return object;
    }
    Host::SceneObject& Player(Host::Vector3 at) {
        Host::SceneObject& object = Object("Player");
        object.GetTransform().SetPosition(at);
        Mono(object);
        return object;
    }
    // Meant for use after Start, once the object is active and its MonoEntity has woken.
    Host::Ecs::Entity EntityOf(Host::SceneObject& object) { return object.GetBehaviour<MonoEntity>()->Entity(); }
    // Puts a request on the object's entity for the systems to take in a later frame. Run at least
    // one frame between two hits on the same object, so that the first request is gone before the
    // second is added.
    void Hit(Host::SceneObject& object, Host::Vector3 point, float radius = 0.2f) {
        auto& request = world->GetPool<ApplyDestructionComp>().Add(EntityOf(object));
        request.point = point;
        request.radius = radius;
    }
    // Adding a half rounds to the nearest frame, where plain truncation could lose one to floating
    // point error: 0.5 seconds at 50 frames a second is 25 frames.
    void Seconds(double s) { Frame(static_cast<int>(s / delta + 0.5)); }
    int Recovered(Host::SceneObject& object) {
        return object.GetBehaviour<VoxelEngine::VoxelsFractureObject>()->Tally().recovers;
    }
};

} // namespace

// Recovery needs both conditions, so the cases vary the player's distance and the time. The time
// is measured from the first hit, in steps of half a second.
TEST(DestructionSystems, AHitFractureObjectRecoversOnceItsTimeIsUpAndThePlayerIsFar) {
    struct Case {
        const char* name;
        float playerDistance;  // at the start
        double farAt;          // when the player walks away (0: never moves)
        bool ignored;          // tagged so that it never recovers
        double recoveredAfter; // seconds after the first hit; 0: not within 60 s
    };
    // A distance of 200 is beyond the recover distance of 120 and 10 is within it. In the second
    // case the 30 seconds run out with the player still near, so the recovery waits for the move
    // at 40.
    const Case cases[] = {
        {"player far from the start", 200, 0, false, 30},
        {"player near until 40 s", 10, 40, false, 40},
        {"player near all along", 10, 0, false, 0},
        {"ignored", 200, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DestructionGame game;
        Host::SceneObject& wall = game.Breakable("Wall", {0, 0, 0});
        Host::SceneObject& player = game.Player({c.playerDistance, 0, 0});
        game.Start();
        game.world->GetPool<PlayerComp>().Add(game.EntityOf(player));
        if (c.ignored) game.world->GetPool<IgnoreVoxelsRecoverComp>().Add(game.EntityOf(wall));
        game.Hit(wall, {0.5f, 0.5f, 0.5f});
        game.Seconds(10);
        // If this hit restarted the timer, the first case would recover at about 40 seconds
        // instead of 30, far outside the tolerance of 0.6.
        game.Hit(wall, {0.5f, 0.8f, 0.5f}); // does not restart the timer
        double t = 10;
        double recovered = 0;
        // Time is sampled after each step, so the player who leaves at 40 gives a recovery at 40.5
        // at the earliest. The tolerance of 0.6 covers that one step.
        while (t < 60 && recovered == 0) {
            if (c.farAt > 0 && t >= c.farAt) player.GetTransform().SetPosition({500, 0, 0});
            game.Seconds(0.5);
            t += 0.5;
            if (game.Recovered(wall) > 0) recovered = t;
        }
        if (c.recoveredAfter == 0)
            EXPECT_EQ(recovered, 0);
        else
            EXPECT_NEAR(recovered, c.recoveredAfter, 0.6);
        // Requests are used up in all four cases, the ignored wall included: its tag stops the
        // recovery, not the hit.
        EXPECT_EQ(game.world->GetPool<ApplyDestructionComp>().GetCount(), 0);
    }
}

TEST(DestructionSystems, ADestructibleMakesItsSpawnObjectOnceAndOnlyWithEffects) {
    DestructionGame game;
    Host::SceneObject& prop = game.Voxels("Bench", {0, 0, 0});
    auto& voxels = prop.AddBehaviour<VoxelEngine::DestructableVoxels>();
    game.Mono(prop);
    auto& link = prop.AddBehaviour<DestructibleLink>();
    link.value.destructibleVoxels = prop.Handle();
    // The path leaves out the .json ending of the template written by the constructor.
    link.value.spawnPrefab.path = "Templates/Sparks";
    game.Start();
    auto& destructible = game.world->GetPool<DestructibleComp>().Get(game.EntityOf(prop));
    // The spawn object is asked of the prefab factory, which makes it at once.
    const size_t before = game.scene.FindAll<MonoEntity>().size();
    struct Step {
        bool skipVfx;
        bool spawnedAfter;
    };
    // The first hit skips the effects and must leave the spawn unused, the second makes the
    // object, and the third finds it already made.
    for (const Step& step : {Step{true, false}, Step{false, true}, Step{false, true}}) {
        game.Hit(prop, {0.5f, 0.5f, 0.5f}, 0.3f);
        // Hit does not set skipVfx, so the request is fetched again and changed before the frame
        // that applies it.
        auto& request = game.world->GetPool<ApplyDestructionComp>().Get(game.EntityOf(prop));
        request.skipVfx = step.skipVfx;
        game.Frame(1);
        EXPECT_EQ(destructible.spawned, step.spawnedAfter);
    }
    EXPECT_EQ(game.scene.FindAll<MonoEntity>().size(), before + 1) << "one spawn object for three hits";
    EXPECT_GT(voxels.Tally().cellsRemoved, 0) << "each hit carves the prop";
    // All three hits count, so skipping the effects does not skip the carving.
    EXPECT_EQ(voxels.Tally().hits, 3);
}

// A body marked as a fracture destructor falls onto a breakable block: the
// collision makes a request and a panic command, the block breaks into pooled fragments on the
// fragment layer, and ten seconds later they are back in the pool.
TEST(DestructionSystems, ADroppedDestructorBreaksABlockIntoPooledFragments) {
    DestructionGame game;
    Host::SceneObject& ground = game.Object("Ground");
    // The box is one unit high and centred at -0.5, so its top is at zero, where the block stands.
    ground.GetTransform().SetPosition({0, -0.5f, 0});
    ground.AddBehaviour<Host::BoxCollider>().SetSize({20, 1, 20});
    Host::SceneObject& block = game.Breakable("Block", {0, 0, 0});
    Host::SceneObject& weight = game.Object("Weight");
    weight.GetTransform().SetPosition({0.5f, 4, 0.5f});
    weight.AddBehaviour<Host::Rigidbody>().SetMass(10);
    weight.AddBehaviour<Host::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
    MonoEntity& mono = game.Mono(weight);
    weight.AddBehaviour<FractureDestructorLink>();
    // The checker needs the handle to tie a contact of this body to the weight's entity.
    weight.AddBehaviour<OnCollisionEnterChecker>().monoEntity = TypedHandle(mono);
    game.Start();
    auto* wall = block.GetBehaviour<VoxelEngine::VoxelsFractureObject>();
    int frames = 0;
    // Stops at the first hit, so the tally is read before a later contact can add another. The
    // limit of 200 frames, 4 seconds, makes a missed contact fail instead of hanging.
    while (wall->Tally().hits == 0 && frames < 200) {
        game.Frame();
        ++frames;
    }
    ASSERT_EQ(wall->Tally().hits, 1) << "the fall breaks the block";
    game.Frame(5);
    // Nothing takes the panic commands in this group: one stays per request,
    // applied (a hit) or made in the last frame.
    auto& panics = game.world->GetPool<PanicCommandComp>();
    EXPECT_EQ(panics.GetCount(), wall->Tally().hits + game.world->GetPool<ApplyDestructionComp>().GetCount())
        << "each request scares the bystanders once";
    for (Host::Ecs::Entity e : game.world->GetFilter<Host::Ecs::Inc<PanicCommandComp>>()) {
        EXPECT_FLOAT_EQ(panics.Get(e).Radius, 7);
        EXPECT_LT(panics.Get(e).Position.y, 1.5f) << "at the contact, on the block";
    }
    const auto fragments = game.scene.FindAll<CustomDynamicVoxelsObject>();
    ASSERT_FALSE(fragments.empty());
    for (CustomDynamicVoxelsObject* fragment : fragments) {
        EXPECT_EQ(fragment->Object().Layer(), 13);
        EXPECT_TRUE(fragment->DynamicMesh()) << "each fragment has its own mesh";
        EXPECT_GE(fragment->Rigidbody().Mass(), 1.0f);
        EXPECT_LE(fragment->Rigidbody().Mass(), 20.0f);
    }
    // Half a second more than the ten seconds a fragment lives. Afterwards the earlier list is
    // used for its size alone: as many fragments must exist, but inactive.
    game.Seconds(10.5);
    EXPECT_TRUE(game.scene.FindAll<CustomDynamicVoxelsObject>().empty()) << "all back in the pool (inactive)";
    EXPECT_EQ(game.scene.FindAll<CustomDynamicVoxelsObject>(true).size(), fragments.size());
}

// At 0.5 per cell, 3 cells weigh 1.5 and stay as they are, 1 cell weighs 0.5 and is raised to 1,
// and 100 cells weigh 50 and are cut to 20.
TEST(DestructionSystems, FragmentMassIsClamped) {
    Host::Engine engine;
    CustomFractureFactory factory(engine.GetScene(), 13, 0.5f, {}, 1, 20);
    struct Case {
        int cells;
        float mass;
    };
    for (const Case& c : {Case{3, 1.5f}, Case{1, 1.0f}, Case{100, 20.0f}})
        EXPECT_FLOAT_EQ(factory.FragmentMass(c.cells), c.mass);
}
