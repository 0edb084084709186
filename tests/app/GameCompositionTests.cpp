// Faults that only show in the running game: each case starts the start
// scene through the game's own composition (start-up, services, the frame
// order) and pokes it the way a later feature or a bad asset would.
#include "app/SpawnProbe.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/camera/CameraRig.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/SpawnComps.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "tests/support/StartScene.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace Kestrine;
using Kestrine::Testing::WithStartScene;

namespace {

// Throws where a test would use ASSERT_TRUE, because the fatal gtest macros return without a value
// and so only compile in void functions.
Host::Ecs::World& GameWorld() {
    Host::Ecs::World* world = nullptr;
    if (!ServiceLocator::TryGet(world) || !world) throw std::runtime_error("no game world");
    return *world;
}

// Each frame advances by the same fixed step, so the count alone sets how much game time passes,
// whatever the speed of the machine.
void Frames(Host::AppContext& app, int count) {
    for (int i = 0; i < count; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
}

} // namespace

TEST(GameComposition, ABadSpawnRequestIsDroppedAndTheOneAfterItSpawnsThatFrame) {
    Host::LogCapture log;
    WithStartScene([&](Host::AppContext& app) {
        Host::Ecs::World& world = GameWorld();
        Host::Scene& scene = app.engine.GetScene();
        Host::SceneObject& doomed = scene.CreateTemplate("Doomed");
        doomed.AddBehaviour<MonoEntity>();
        // The handle is taken while the object still exists. After Destroy and one frame it no
        // longer reports alive, which gives the test a prefab reference that has gone stale, not
        // one that was never set.
        const Host::ObjectHandle dead = doomed.Handle();
        scene.Destroy(doomed);
        Frames(app, 1);
        ASSERT_FALSE(dead.IsAlive());
        const Host::ObjectHandle good = app.resources.LoadTemplate(kSpawnProbeTemplate);
        ASSERT_TRUE(good.IsAlive());

        // Requests in their common form: the copy lands on the request's own entity.
        auto& requests = world.GetPool<SpawnPrefabComp>();
        // Returns the packed form instead of the bare id, so that the checks after the frame can
        // tell whether the entity has ended in the meantime.
        auto request = [&](Host::ObjectHandle prefab) {
            const Host::Ecs::Entity e = world.NewEntity();
            SpawnPrefabComp& spawn = requests.Add(e);
            spawn.Prefab = prefab;
            spawn.Entity = e;
            spawn.ReuseEntity = true;
            return world.PackEntity(e);
        };
        // The bad request has to be added first: the test is about whether it holds up the one
        // queued after it.
        const Host::Ecs::PackedEntity badPacked = request(dead);
        const Host::Ecs::PackedEntity finePacked = request(good);
        // Taken after the set-up, so errors from start-up or from making the dead handle do not
        // count towards the single one expected.
        const int errorsBefore = log.Count(Host::LogLevel::Error);

        Frames(app, 1);
        Host::Ecs::Entity spawned = 0;
        ASSERT_TRUE(world.Unpack(finePacked, spawned)) << "the good request's entity is gone";
        auto& objects = world.GetPool<GameObjectComp>();
        ASSERT_TRUE(objects.Has(spawned)) << "the good request waited behind the bad one";
        EXPECT_NE(objects.Get(spawned).GameObject.Get(), nullptr);
        EXPECT_FALSE(requests.Has(spawned));
        Host::Ecs::Entity stale = 0;
        // Either outcome is fine for the bad request: its entity has ended, or it lives on without
        // the request. Only a live entity that still carries the request fails.
        EXPECT_FALSE(world.Unpack(badPacked, stale) && requests.Has(stale)) << "the bad request stays";
        EXPECT_EQ(log.Count(Host::LogLevel::Error), errorsBefore + 1) << log.Text();
        EXPECT_TRUE(log.Contains("dropped")) << log.Text();

        // A request that stayed queued would be tried again in each of these frames and push the
        // error count past one.
        Frames(app, 10);
        EXPECT_EQ(log.Count(Host::LogLevel::Error), errorsBefore + 1) << "the bad request is logged again";
    });
}

TEST(GameComposition, AThrowingSubscriberCostsNoOtherSubscriberItsEvents) {
    Host::LogCapture log;
    WithStartScene([&](Host::AppContext& app) {
        EventBus* bus = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(bus) && bus);
        std::vector<std::string> got;
        // The failing subscriber is registered first and its event is raised first, so an
        // exception that broke off the dispatch would cost both of the others their events.
        auto failing = bus->SubSingleton<GameOverEvent>([](GameOverEvent) { throw std::runtime_error("window"); });
        auto quests = bus->SubSingleton<QuestAddEvent>([&](QuestAddEvent) { got.push_back("quest"); });
        auto drops = bus->Sub<DropCollectedEvent>([&](DropCollectedEvent) { got.push_back("drop"); });
        // Raised between frames, as windows do.
        bus->NewEventSingleton<GameOverEvent>();
        bus->NewEventSingleton<QuestAddEvent>();
        bus->NewEvent<DropCollectedEvent>();
        const int errorsBefore = log.Count(Host::LogLevel::Error);
        Frames(app, 1);
        // Comparing the whole list checks the order as well as the delivery: the singleton event
        // arrives before the plain one, each exactly once.
        EXPECT_EQ(got, (std::vector<std::string>{"quest", "drop"}));
        EXPECT_EQ(log.Count(Host::LogLevel::Error), errorsBefore + 1) << log.Text();
        EXPECT_TRUE(log.Contains("GameOverEvent")) << log.Text();
        // The event whose subscriber threw must still be used up, or it would throw again in every
        // following frame.
        EXPECT_FALSE(bus->HasEventSingleton<GameOverEvent>());
        Frames(app, 1);
        EXPECT_EQ(got.size(), 2u) << "delivered again in the next frame";
    });
}

// The camera configuration's heading flag holds also when the rig it names
// does not load and the default rig films instead.
TEST(GameComposition, CameraHeadingFollowsADeliveredConfigurationWhoseRigFails) {
    ContentTest::TempContent files;
    // Only the heading flag of this configuration can take effect, as the rig it names does not
    // load. The test needs the failure and the flag in the same file.
    files.Write("remote.json", R"({"camera": {"InputHeading": false, "Prefab": "RemoteCameras/Gone"}})");
    Host::LogCapture log;
    WithStartScene(
        [&](Host::AppContext&) {
            GameConfig* config = nullptr;
            ASSERT_TRUE(ServiceLocator::TryGet(config) && config);
            // The two settings have opposite senses: InputHeading false in the file becomes
            // disableCameraHeadingWithInput true in the game's configuration.
            EXPECT_TRUE(config->playerConfig.disableCameraHeadingWithInput);
            CameraRig* rig = nullptr;
            ASSERT_TRUE(ServiceLocator::TryGet(rig) && rig);
            EXPECT_EQ(rig->Object().Name(), "DefaultCameraRig");
            // Shows that the default rig is in use because loading the named one was tried and
            // failed, not because the name was ignored.
            EXPECT_TRUE(log.Contains("did not load")) << log.Text();
        },
        {"--remote-config", (files.Root() / "remote.json").string()});
}

// Two respawn requests that fall due in the same frame leave one player.
TEST(GameComposition, TwoRespawnsDueInOneFrameMakeOnePlayer) {
    Host::LogCapture log;
    WithStartScene([&](Host::AppContext& app) {
        Host::Ecs::World& world = GameWorld();
        auto& players = world.GetPool<PlayerComp>();
        ASSERT_EQ(players.GetEntities().size(), 1u);
        // Both requests are added on entities of their own before any frame runs, so the game
        // meets them together.
        for (RespawnType type : {RespawnType::Resurrect, RespawnType::Resurrect})
            world.GetPool<RespawnPlayerComp>().Add(world.NewEntity()).RespawnType = type;
        Frames(app, 5);
        EXPECT_TRUE(world.GetPool<RespawnPlayerComp>().GetEntities().empty()) << "a request was left";
        EXPECT_EQ(players.GetEntities().size(), 1u);
        // Counts the players that have a game object. The size check alone would also pass for a
        // single player entity left without one.
        int bound = 0;
        for (Host::Ecs::Entity e : players.GetEntities()) bound += world.GetPool<GameObjectComp>().Has(e) ? 1 : 0;
        EXPECT_EQ(bound, 1);
        // The capture was set up before the game started, so this covers start-up as well as the
        // respawns.
        EXPECT_EQ(log.Count(Host::LogLevel::Error), 0) << log.Text();
    });
}

// An ended entity leaves every gun holder's candidate targets; a reference
// to another entity under the same id stays. (Until combat adds the targets
// itself, the lists are written here.)
TEST(GameComposition, AnEndedEntityLeavesEveryHoldersTargets) {
    WithStartScene([&](Host::AppContext& app) {
        Host::Ecs::World& world = GameWorld();
        // The walkers are agents with a game object that are not the player. Their ids are copied
        // out of the pool because a later frame ends one of them.
        std::vector<Host::Ecs::Entity> walkers;
        for (Host::Ecs::Entity e : world.GetPool<AgentComp>().GetEntities())
            if (world.GetPool<GameObjectComp>().Has(e) && !world.GetPool<PlayerComp>().Has(e)) walkers.push_back(e);
        ASSERT_GE(walkers.size(), 2u);
        // Entity ids start at 0, so -1 marks that no player was found and the check below accepts
        // 0.
        Host::Ecs::Entity player = -1;
        for (Host::Ecs::Entity e : world.GetPool<PlayerComp>().GetEntities()) player = e;
        ASSERT_GE(player, 0);
        const Host::Ecs::PackedEntity ended = world.PackEntity(walkers[0]);
        const Host::Ecs::PackedEntity other = world.PackEntity(walkers[1]);
        // Same id, next generation: if the ended walker packs as id 12, generation 3, this one is
        // id 12, generation 4. A clean-up that compared ids alone would wrongly remove it.
        const Host::Ecs::PackedEntity sameIdLater{ended.Id, ended.Gen + 1};
        auto& holders = world.GetPool<AttackTargetsComp>();
        // The two lists cover both sides of the rule. The player's must shrink from two entries to
        // the one still alive, and the second walker's must stay as it is.
        holders.Add(player).Targets = {other, ended};
        holders.Add(walkers[1]).Targets = {sameIdLater};

        world.GetPool<DestroyComp>().Add(walkers[0]);
        Frames(app, 1);
        Host::Ecs::Entity gone = 0;
        // Confirms that the walker really ended in that one frame; without this, the untouched
        // list below would prove nothing.
        EXPECT_FALSE(world.Unpack(ended, gone));
        EXPECT_EQ(holders.Get(player).Targets, (std::vector<Host::Ecs::PackedEntity>{other}));
        EXPECT_EQ(holders.Get(walkers[1]).Targets, (std::vector<Host::Ecs::PackedEntity>{sameIdLater}));
    });
}

TEST(GameComposition, StartUpNamesTheEmptyFramePositionsOnceAtDebugLevel) {
    Host::LogCapture log;
    // The level has to be lowered before the game starts, because the line in question is written
    // during start-up.
    Host::Log::SetMinLevel(Host::LogLevel::Debug);
    WithStartScene([&](Host::AppContext& app) { Frames(app, 5); });
    // The minimum level is shared by the whole process, so it is put back for the tests that run
    // after this one.
    Host::Log::SetMinLevel(Host::LogLevel::Info);
    // One debug line after five frames shows that the list is written once and not per frame. It
    // also means that any other debug message in this run fails the test.
    EXPECT_EQ(log.Count(Host::LogLevel::Debug), 1) << log.Text();
    EXPECT_TRUE(log.Contains("Frame order: ")) << log.Text();
    // The text starts after the number of empty positions, so the check holds while that number
    // shrinks, as long as position 4 is still the first one empty.
    EXPECT_TRUE(log.Contains(" of 144 positions not built yet: 4 CheatsSystem, ")) << log.Text();
}
