// NPC spawners: the distance band, the count limit, the weighted pick by
// wanted stars, despawning far people and putting a car's passengers out.
#include "characters/death/DeathComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/data/PlayerComp.h"
#include "core/data/QuestObjectComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "tests/characters/CharacterFixture.h"
#include "vehicles/spawners/SpawnNpcSystem.h"
#include "vehicles/spawners/SpawnerComps.h"
#include "vehicles/wanted/WantedComps.h"

namespace Kestrine::Testing {
namespace {

using Host::Ecs::Entity;

// Spawned() reports the template's name, not its path, so the weight cases below compare against
// "A", "B" and "C".
constexpr const char* kA = R"({"name": "A", "behaviours": [{"type": "MonoEntity"}]})";
constexpr const char* kB = R"({"name": "B", "behaviours": [{"type": "MonoEntity"}]})";
constexpr const char* kC = R"({"name": "C", "behaviours": [{"type": "MonoEntity"}]})";

// The player stands at the origin, so the position given to a spawner or a walker is also its
// distance from him.
struct SpawnerGame : CharacterGame {
    Entity player;

    SpawnerGame() {
        Content({{"People/A.json", kA}, {"People/B.json", kB}, {"People/C.json", kC}});
        // People appear between 25 and 50 m and are despawned beyond 60 m, so somebody spawned at
        // the outer edge of the band is not despawned at once.
        config.disableSpawnerDistance = 25;
        config.enableSpawnerDistance = 50;
        config.despawnDistance = 60;
        config.npcRagDollTime = 3;
        Group<SpawnNpcSystem>();
        player = Bound("Player");
        Add<PlayerComp>(player);
        // The player is a human too, yet he counts towards no limit: two walkers still leave room
        // under a limit of 3.
        Add<HumanComp>(player);
    }
    static PrefabData Prefab(const char* path, int weight) {
        PrefabData data;
        data.prefab.path = path;
        data.weight = weight;
        return data;
    }
    // A spawner at `at` whose data for every star count is `byStars`.
    Entity Spawner(Host::Vector3 at, std::vector<SpawnData> byStars) {
        const Entity e = Bound("Spawner", at);
        auto& data = ObjectOf(e).AddBehaviour<SpawnerData>();
        // The index is the number of stars: entry 0 serves no stars, entry 1 one star, and a
        // higher count than the array holds falls back to its last entry.
        data.spawnByStars = std::move(byStars);
        Add<SpawnerComp>(e).spawnerData = ObjectOf(e).GetHandle<SpawnerData>();
        return e;
    }
    // The default is a single template of weight 1, so tests of distance or limit do not depend on
    // which one is drawn.
    static SpawnData Data(int limit, std::vector<PrefabData> prefabs = {Prefab("People/A", 1)}) {
        SpawnData data;
        data.npcCountLimit = limit;
        data.prefabs = std::move(prefabs);
        return data;
    }
    // Walkers stand 1 m from the player by default, well inside the despawn distance, so they stay
    // in the count.
    void People(int count, Host::Vector3 at = {0, 0, 1}) {
        for (int i = 0; i < count; ++i) Add<HumanComp>(Bound("Walker", at));
    }
    // The spawn requests made, by template name.
    std::vector<std::string> Spawned() {
        std::vector<std::string> names;
        auto& spawns = world->GetPool<SpawnPrefabComp>();
        // A request holds a handle to the template, so reading its name also shows that the path
        // led to loaded content.
        for (Entity e : spawns.GetEntities()) names.push_back(spawns.Get(e).Prefab.Get()->Name());
        return names;
    }
};

// Both ends of the band are exclusive: 25 and 50 spawn nothing, 25.5 and 49.5 do. A spawner
// outside the band does not go to sleep either, so it can still act when the distance changes.
TEST(Spawners, SpawnOnlyStrictlyInsideTheDistanceBand) {
    const struct {
        float distance;
        bool spawns;
    } cases[] = {{25, false}, {25.5f, true}, {49.5f, true}, {50, false}, {10, false}};
    for (const auto& c : cases) {
        // Each case gets a new game, since a spawner that has acted carries SleepComp and would
        // colour the next case.
        SpawnerGame game;
        const Entity spawner = game.Spawner({c.distance, 0, 0}, {SpawnerGame::Data(5)});
        game.Frame();
        EXPECT_EQ(game.Spawned().size(), c.spawns ? 1u : 0u) << c.distance;
        EXPECT_EQ(game.Has<SleepComp>(spawner), c.spawns) << c.distance;
    }
}

// Three walkers reach the first spawner's limit of 3. The second, with a limit of 10, would have
// room for them, so an empty result shows that the whole pass stops and not just the full spawner.
TEST(Spawners, ALimitReachedAtTheFirstSpawnerEndsThePass) {
    SpawnerGame game;
    game.People(3);
    game.Spawner({30, 0, 0}, {SpawnerGame::Data(3)});
    game.Spawner({0, 0, 30}, {SpawnerGame::Data(10)});
    game.Frame();
    EXPECT_TRUE(game.Spawned().empty());
}

// Two walkers count; the quest human and the player do not. Both spawners compare 2 with their
// limit of 3 and spawn. Were the count taken again after the first request, it would be 3 and the
// second would spawn nothing. One pass can therefore go past the limit.
TEST(Spawners, TheCountIsTakenOnceSoTwoSpawnersBothSpawnOneBelowTheLimit) {
    SpawnerGame game;
    game.People(2);
    const Entity quest = game.Bound("Quest");
    game.Add<HumanComp>(quest);
    game.Add<QuestObjectComp>(quest); // does not count
    game.Spawner({30, 0, 0}, {SpawnerGame::Data(3)});
    game.Spawner({0, 0, 30}, {SpawnerGame::Data(3)});
    game.Frame();
    EXPECT_EQ(game.Spawned().size(), 2u);
}

// Weights 1, 0 and 3 give running sums of 1, 1 and 4, and the pick is the first entry whose sum
// reaches the draw. Draw 1 gives A; draws 2 and 4 give C. B adds nothing to the sum, so no draw
// lands on it.
TEST(Spawners, WeightsOneZeroThreeWithScriptedDraws) {
    const struct {
        int draw;
        const char* picked;
    } cases[] = {{1, "A"}, {2, "C"}, {4, "C"}};
    for (const auto& c : cases) {
        SpawnerGame game;
        game.Spawner({30, 0, 0},
                     {SpawnerGame::Data(5, {SpawnerGame::Prefab("People/A", 1), SpawnerGame::Prefab("People/B", 0),
                                            SpawnerGame::Prefab("People/C", 3)})});
        // The draw has to be queued before the frame, because the pick happens inside it.
        game.random.QueueInts({c.draw});
        game.Frame();
        const std::vector<std::string> names = game.Spawned();
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], c.picked) << c.draw;
    }
}

// With weights of -2 and 0 there is nothing to draw from, so no request is made, but the spawner
// sleeps as if it had spawned.
TEST(Spawners, ZeroOrNegativeWeightsSpawnNothingButStillSleep) {
    Host::LogCapture log;
    SpawnerGame game;
    const Entity spawner = game.Spawner(
        {30, 0, 0}, {SpawnerGame::Data(5, {SpawnerGame::Prefab("People/A", -2), SpawnerGame::Prefab("People/B", 0)})});
    game.Frame();
    EXPECT_TRUE(game.Spawned().empty());
    EXPECT_TRUE(game.Has<SleepComp>(spawner));
    EXPECT_TRUE(log.Contains("negative weight"));
}

// One walker is present. No stars use the limit of 1, which he already reaches; one star uses the
// limit of 5; three stars lie past the two entries and use the last, again 5.
TEST(Spawners, StarsPickTheirEntryAndBeyondTheArrayTheLast) {
    const struct {
        int stars;
        size_t spawned;
    } cases[] = {{0, 0}, {1, 1}, {3, 1}};
    for (const auto& c : cases) {
        SpawnerGame game;
        game.People(1);
        game.Add<WantedComp>(game.world->NewEntity()).Stars = c.stars;
        // With no stars the limit (1) is reached; from one star on it is not.
        game.Spawner({30, 0, 0}, {SpawnerGame::Data(1), SpawnerGame::Data(5)});
        game.Frame();
        EXPECT_EQ(game.Spawned().size(), c.spawned) << c.stars;
    }
}

TEST(Spawners, AnEmptyArraySpawnsNothing) {
    SpawnerGame game;
    // An empty array has no last entry to fall back on, so this case must be caught before any
    // indexing.
    game.Spawner({30, 0, 0}, {});
    game.Frame();
    EXPECT_TRUE(game.Spawned().empty());
}

// The far, kept and corpse people all stand at 70 m, past the limit of 60, so only their
// components can explain why two of them stay.
TEST(Spawners, FarPeopleAreDespawnedExceptKeptOnesAndCorpses) {
    SpawnerGame game;
    const Entity near = game.Bound("Near", {10, 0, 0});
    const Entity far = game.Bound("Far", {70, 0, 0});
    const Entity kept = game.Bound("Kept", {70, 0, 0});
    const Entity corpse = game.Bound("Corpse", {70, 0, 0});
    for (Entity e : {near, far, kept, corpse}) game.Add<HumanComp>(e);
    game.Add<KeepLoadedComp>(kept);
    game.Add<CorpseComp>(corpse);
    game.Frame();
    EXPECT_FALSE(game.Has<DestroyComp>(near));
    EXPECT_TRUE(game.Has<DestroyComp>(far));
    EXPECT_FALSE(game.Has<DestroyComp>(kept));
    EXPECT_FALSE(game.Has<DestroyComp>(corpse));
    EXPECT_FALSE(game.Has<DestroyComp>(game.player));
}

// An empty prefab list also marks the case in which the log must mention that nobody is put out.
struct PassengerCase {
    int count;
    std::vector<const char*> prefabs;
    int expected;
};

// One request on the car becomes five spawn requests, one for each passenger, and the panic and
// ragdoll flags are carried over to each person's entity.
TEST(Passengers, PutOutAroundTheCarOnce) {
    SpawnerGame game;
    const Entity car = game.Bound("Car", {10, 0, 0}, Host::AngleAxis(90, {0, 1, 0}));
    game.Add<CarComp>(car);
    CarPassengersComp& load = game.Add<CarPassengersComp>(car);
    load.count = 5;
    // A single template serves all five passengers, so the result does not depend on any draw.
    load.prefabs.resize(1);
    load.prefabs[0].path = "People/A";
    game.Add<SpawnPassengersComp>(car) = {.AddPanic = true, .AddRagDoll = true};
    game.Frame();
    EXPECT_FALSE(game.Has<SpawnPassengersComp>(car));
    EXPECT_TRUE(game.Get<CarPassengersComp>(car).spawned);
    auto& spawns = game.world->GetPool<SpawnPrefabComp>();
    std::vector<Host::Vector3> at;
    for (Entity e : spawns.GetEntities()) {
        const SpawnPrefabComp& spawn = spawns.Get(e);
        at.push_back(spawn.Position);
        EXPECT_TRUE(game.Has<AddPanicComp>(spawn.Entity));
        // The time is the npcRagDollTime set in the fixture.
        EXPECT_FLOAT_EQ(game.Get<ActiveRagDollComp>(spawn.Entity).Time, 3);
        EXPECT_TRUE(game.Has<SleepComp>(spawn.Entity));
        EXPECT_FALSE(spawn.UsePooling);
    }
    // The car faces +x: its left-front corner (-1.25, 0, 1.25) lies at
    // (+1.25, 0, +1.25) from it, then turned a quarter each time.
    const std::vector<Host::Vector3> expected = {
        {11.25f, 0, 1.25f}, {11.25f, 0, -1.25f}, {8.75f, 0, -1.25f}, {8.75f, 0, 1.25f}, {11.25f, 0, 1.25f}};
    // Four quarter turns come back to the start, so the fifth passenger shares the first one's
    // corner. The sizes must match before the loop indexes both lists.
    ASSERT_EQ(at.size(), expected.size());
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_NEAR(at[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(at[i].z, expected[i].z, 1e-4) << i;
    }
    // The car is already marked as spawned, so a second request adds nobody. The first five
    // requests are still in the pool, which is why the count stays at 5 and does not drop to 0.
    game.Add<SpawnPassengersComp>(car);
    game.Frame();
    EXPECT_EQ(spawns.GetCount(), 5); // at most once
}

// A count of zero and an empty prefab list both put nobody out and still mark the car as done, but
// only the empty list is logged.
TEST(Passengers, NoneToPutOut) {
    const PassengerCase cases[] = {{0, {"People/A"}, 0}, {2, {}, 0}};
    for (const PassengerCase& c : cases) {
        Host::LogCapture log;
        SpawnerGame game;
        const Entity car = game.Bound("Car", {10, 0, 0});
        game.Add<CarComp>(car);
        CarPassengersComp& load = game.Add<CarPassengersComp>(car);
        load.count = c.count;
        for (const char* path : c.prefabs) load.prefabs.emplace_back().path = path;
        game.Add<SpawnPassengersComp>(car);
        game.Frame();
        EXPECT_EQ(game.world->GetPool<SpawnPrefabComp>().GetCount(), c.expected);
        EXPECT_TRUE(game.Get<CarPassengersComp>(car).spawned) << c.count;
        EXPECT_EQ(log.Contains("puts nobody out"), c.prefabs.empty()) << c.count;
    }
}

} // namespace
} // namespace Kestrine::Testing
