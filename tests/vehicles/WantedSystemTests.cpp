/*
 * Drives the wanted system through small simulated games and checks how crimes become score,
 * stars, traffic density requests, noises, police reactions and officer spawns. WantedGame owns
 * the engine, world, event bus and config; its Start injects them, adds the system and then
 * creates the player. A test sets up components or events, runs Frame, reads the outcome through
 * helpers such as Wanted, Noises and Densities, and calls EndFrame before a further Frame where
 * old events would otherwise be handled again. The config, camera and resources a test needs have
 * to be in place before Start. The spawn tests add a camera, an optional navigation mesh and a
 * template on disk.
 */
#include "characters/damage/DamageComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/camera/Camera.h"
#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/ecs/Systems.h"
#include "host/nav/NavMeshBuilder.h"
#include "host/nav/NavMeshSurface.h"
#include "host/random/ScriptedRandom.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "tests/support/TempContent.h"
#include "vehicles/police/PoliceSeeYouComp.h"
#include "vehicles/traffic/TrafficComps.h"
#include "vehicles/wanted/WantedComps.h"
#include "vehicles/wanted/WantedSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// Four levels at 0, 100, 300 and 700; each crime worth its own score, so a
// score or a noise tells which entry a crime took.
GameConfig MakeConfig() {
    GameConfig config;
    PoliceConfig& police = config.policeConfig;
    // The first number is the score at which the level starts and the last is its traffic density.
    // For the zero entry, 2 and 3 are the seconds unseen and the seconds of reset that end the
    // state.
    police.wantedConfigsByStars = {WantedConfig{0, 2, 3, 1.0f}, WantedConfig{100, 5, 10, 0.9f},
                                   WantedConfig{300, 7, 15, 0.8f}, WantedConfig{700, 9, 20, 0.7f}};
    WantedScores scores;
    int value = 11;
    // The order of this list fixes the expected numbers in the tests: npcKill gets 11,
    // policeNpcKill 22, carAttack 33, and so on up to 110 for policeCarAttackCar. Moving or
    // inserting an entry shifts the scores after it.
    for (CrimeConfig* crime : {&scores.npcKill, &scores.policeNpcKill, &scores.carAttack, &scores.policeCarAttack,
                               &scores.carSteal, &scores.rob, &scores.npcAttack, &scores.policeNpcAttack,
                               &scores.policeNpcAttackCar, &scores.policeCarAttackCar}) {
        *crime = CrimeConfig{8, 10, value, 2};
        value += 11;
    }
    // Every star level gets the same scores, so a crime is worth the same whatever the player's
    // level is, and a test need not care about the stars when it predicts a score.
    police.wantedScoresByStar.assign(PoliceStarLevels, scores);
    // The visor lists hold default entries; they are sized to the number of star levels so that an
    // index by stars stays in range.
    police.manVisorConfigsByStar.resize(PoliceStarLevels);
    police.carVisorConfigsByStar.resize(PoliceStarLevels);
    police.mergeNoiseRadius = 5;
    police.spawnLimit = 8;
    return config;
}

// Kept free of gtest so that it can serve both as a fixture's base and as a local object, which
// lets a table test start a new game for each case. Members are initialised in declaration order:
// the scene reference needs the engine, and the systems need the world.
struct WantedGame {
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    Host::Ecs::World world;
    Host::Ecs::Systems systems{world};
    EventBus bus{8, 8};
    GameConfig config = MakeConfig();
    Host::ScriptedRandom random;
    Host::Camera* camera = nullptr;
    Host::Resources* resources = nullptr;
    Entity player{};

    // Injection comes before Init, and the player is created after it, so the system is
    // initialised in a world without a player. The camera and resources are injected only if their
    // pointers are already set, so assigning them after this call has no effect on the system.
    void Start() {
        systems.Inject(config).Inject(bus).Inject(engine.GetTime()).Inject<Host::IRandom>(random);
        if (camera) systems.Inject(*camera);
        if (resources) systems.Inject(*resources);
        systems.Add<WantedSystem>();
        systems.Init();
        player = Placed("Player", {0, 0, 0});
        world.GetPool<PlayerComp>().Add(player);
        world.GetPool<HumanComp>().Add(player);
    }
    // Makes a scene object and an entity linked to it. Both link fields get the same handle, so a
    // position set on the object is the one found through either field.
    Entity Placed(const char* name, const Vector3& at) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(at);
        const Entity e = world.NewEntity();
        GameObjectComp& link = world.GetPool<GameObjectComp>().Add(e);
        link.GameObject = link.Transform = object.Handle();
        return e;
    }
    // An officer is a police unit that is also a human with the police fraction, while PoliceCar
    // makes a police unit that is a car and has no fraction. The crime table relies on this
    // difference to reach different entries.
    Entity Officer(const Vector3& at) {
        const Entity e = Placed("Officer", at);
        world.GetPool<PoliceUnitComp>().Add(e);
        world.GetPool<HumanComp>().Add(e);
        world.GetPool<FractionComp>().Add(e).fraction = Fraction::Police;
        return e;
    }
    Entity PoliceCar(const Vector3& at) {
        const Entity e = Placed("Police car", at);
        world.GetPool<PoliceUnitComp>().Add(e);
        world.GetPool<CarComp>().Add(e);
        return e;
    }
    Host::SceneObject& PlayerObject() { return *world.GetPool<GameObjectComp>().Get(player).GameObject.Get(); }
    // The engine frame runs first so that the injected time has advanced by dt when the systems
    // run. Events are left on the bus afterwards for the test to inspect; EndFrame clears them.
    void Frame(double dt = 0.1) {
        engine.RunFrame(dt);
        systems.Run();
    }
    // What the bus's end-of-frame deletion does for the listed event.
    void EndFrame() {
        // WantedEndEvent is left out on purpose of the tests: the system's own next run is
        // expected to remove it, and ZeroStarsEndsUnseenAfterEntryZerosTimes checks that.
        if (bus.HasEventSingleton<PlayerWantedEvent>()) bus.DestroyEventSingleton<PlayerWantedEvent>();
        bus.DestroyEvents<KilledEvent>();
        bus.DestroyEvents<DamageEvent>();
        // RemoveSingle is static, so its instantiations share one plain function pointer type and
        // can sit in one list.
        for (auto* single : {&RemoveSingle<RobEvent>, &RemoveSingle<CarStealEvent>, &RemoveSingle<CreatePlayerEvent>})
            single(bus);
    }
    template <class T>
    static void RemoveSingle(EventBus& b) {
        if (b.HasEventSingleton<T>()) b.DestroyEventSingleton<T>();
    }
    // The pointer leads into the pool and is null when the player is not wanted. Call this again
    // after a frame instead of keeping the result, since a run can remove the component.
    WantedComp* Wanted() {
        return world.GetPool<WantedComp>().Has(player) ? &world.GetPool<WantedComp>().Get(player) : nullptr;
    }
    // Returns copies, so a vector taken before a frame does not show what that frame changed.
    std::vector<CrimeNoiseComp> Noises() {
        std::vector<CrimeNoiseComp> out;
        auto& pool = world.GetPool<CrimeNoiseComp>();
        for (Entity e : world.GetFilter<Host::Ecs::Inc<CrimeNoiseComp>>()) out.push_back(pool.Get(e));
        return out;
    }
    std::vector<float> Densities() {
        std::vector<float> out;
        auto& pool = world.GetPool<ChangeTrafficDensityComp>();
        for (Entity e : world.GetFilter<Host::Ecs::Inc<ChangeTrafficDensityComp>>()) out.push_back(pool.Get(e).Density);
        return out;
    }
    int Count(Host::Ecs::Filter& filter) { return filter.GetEntitiesCount(); }
    // Sets up what a death leaves behind: the victim's fraction, the last dealer as a packed
    // entity, and the event. The fraction may exist already and is overwritten, but LastDamageComp
    // is added without a check, so use a victim that has none yet.
    void Kill(Entity victim, Entity dealer, Fraction fraction) {
        world.GetPool<FractionComp>().Has(victim) ? (void)0 : (void)world.GetPool<FractionComp>().Add(victim);
        world.GetPool<FractionComp>().Get(victim).fraction = fraction;
        world.GetPool<LastDamageComp>().Add(victim).DealerEntity = world.PackEntity(dealer);
        bus.NewEvent<KilledEvent>().EntityId = victim;
    }
    void Seen() {
        // An existing component is kept as it is, so a second call does not renew its time.
        if (!world.GetPool<PoliceSeeYouComp>().Has(player)) world.GetPool<PoliceSeeYouComp>().Add(player).Time = 0.1f;
    }
};

struct WantedFixture : ::testing::Test, WantedGame {};

TEST_F(WantedFixture, TheStarRuleGivesLevelsDensitiesAndRisingEvents) {
    struct Case {
        const char* name;
        int before; // stars stored before the frame
        int score;
        int stars;
        std::optional<float> density; // the request made, if any
        bool event;
    };
    // Take "from 2 down to 1": 150 lies between 100 and 300, which gives one star; the level
    // changed, so density 0.9 is requested, but it fell, so no event is expected. At 99 the level
    // stays 0 and nothing is requested. A score of -5 lies under the first threshold and is
    // expected to give three stars with density 0, not the 0.7 of entry 3.
    const Case cases[] = {
        {"just below entry 1", 0, 99, 0, std::nullopt, false},
        {"at entry 1", 0, 100, 1, 0.9f, true},
        {"below entry 0", 0, -5, 3, 0.0f, true},
        {"from 2 down to 1", 2, 150, 1, 0.9f, false},
        {"from 1 up to 3", 1, 700, 3, 0.7f, true},
    };
    Start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the component, not just its score and stars, keeps any other state of the
        // previous case out of this one.
        world.GetPool<WantedComp>().Del(player);
        WantedComp& w = world.GetPool<WantedComp>().Add(player);
        w.Score = c.score;
        w.Stars = c.before;
        Seen();
        // EndFrame does not remove density requests, so those of the previous case are deleted
        // here; otherwise the size check below would count them too.
        for (Entity e : world.GetFilter<Host::Ecs::Inc<ChangeTrafficDensityComp>>()) world.DelEntity(e);
        Frame();
        ASSERT_NE(Wanted(), nullptr);
        EXPECT_EQ(Wanted()->Stars, c.stars);
        const auto densities = Densities();
        if (c.density) {
            ASSERT_EQ(densities.size(), 1u);
            EXPECT_FLOAT_EQ(densities[0], *c.density);
        } else {
            EXPECT_TRUE(densities.empty());
        }
        EXPECT_EQ(bus.HasEventSingleton<PlayerWantedEvent>(), c.event);
        if (c.event) {
            EXPECT_EQ(bus.GetEventBodySingleton<PlayerWantedEvent>().Before, c.before);
            EXPECT_EQ(bus.GetEventBodySingleton<PlayerWantedEvent>().After, c.stars);
        }
        EndFrame();
    }
}

TEST_F(WantedFixture, ZeroStarsEndsUnseenAfterEntryZerosTimes) {
    Start();
    world.GetPool<WantedComp>().Add(player).Score = 99;
    // 2 s unseen, then 3 s of reset time: about fifty frames of 0.1 s.
    int frames = 0;
    // The cap of 100 frames ends the loop if the state never does; the checks below then fail
    // instead of the test hanging.
    while (Wanted() && frames < 100) {
        Frame();
        ++frames;
        if (Wanted()) EndFrame();
    }
    EXPECT_EQ(Wanted(), nullptr);
    // Five seconds at 0.1 s a frame are 50 frames, and one more is expected. The margin of one
    // absorbs rounding in the summed steps.
    EXPECT_NEAR(frames, 51, 1);
    EXPECT_TRUE(bus.HasEventSingleton<WantedEndEvent>());
    // Exactly one request is expected over the whole run: staying at zero stars asks for nothing,
    // and the end of the state asks for the full density of 1.
    EXPECT_EQ(Densities(), std::vector<float>{1.0f});
    Frame(); // the end event lives until the next run
    EXPECT_FALSE(bus.HasEventSingleton<WantedEndEvent>());
}

TEST_F(WantedFixture, CrimesAtOnePlaceMergeIntoTheLargerNoise) {
    Start();
    // The bystander is 3 from the player, inside the merge radius of 5, so the kill and the
    // robbery below make one noise that keeps 66, not the sum of 77.
    const Entity bystander = Placed("Bystander", {3, 0, 0});
    Kill(bystander, player, Fraction::GreenGang); // npcKill: 11
    bus.NewEventSingleton<RobEvent>();            // rob: 66
    Frame();
    EndFrame();
    auto noises = Noises();
    ASSERT_EQ(noises.size(), 1u);
    EXPECT_EQ(noises[0].Score, 66);
    EXPECT_FLOAT_EQ(noises[0].MaxLifeTime, 10);

    // The distance of 5.1 holds only if the merged noise lies at the origin. One left at the
    // bystander's x of 3 would be 2.1 away and would swallow this robbery.
    PlayerObject().GetTransform().SetPosition({5.1f, 0, 0}); // just outside the merge radius
    bus.NewEventSingleton<RobEvent>();
    Frame();
    noises = Noises();
    ASSERT_EQ(noises.size(), 2u);
    EXPECT_EQ(noises[1].Score, 66);
    EXPECT_FLOAT_EQ(noises[1].Position.x, 5.1f);
    EXPECT_EQ(Wanted(), nullptr); // noises alone make no one wanted
}

TEST_F(WantedFixture, ACrimeWhileWantedScoresThatFrameAndStarsTheNext) {
    Start();
    WantedComp& w = world.GetPool<WantedComp>().Add(player);
    // 290 is one star and 10 short of the second threshold, so the robbery's 66 takes it to 356
    // and across 300.
    w.Score = 290;
    Seen();
    Frame();
    EndFrame();
    ASSERT_EQ(Wanted()->Stars, 1);
    bus.NewEventSingleton<RobEvent>(); // a noise worth 66, turned into score at once
    Frame();
    EXPECT_TRUE(Noises().empty());
    EXPECT_EQ(Wanted()->Score, 356);
    // The score has already passed 300, but the stars are still those of the score at the start of
    // the run. They catch up in the next frame, and the event comes with them.
    EXPECT_EQ(Wanted()->Stars, 1);
    EXPECT_FALSE(bus.HasEventSingleton<PlayerWantedEvent>());
    EndFrame();
    Seen();
    Frame();
    EXPECT_EQ(Wanted()->Stars, 2);
    ASSERT_TRUE(bus.HasEventSingleton<PlayerWantedEvent>());
    EXPECT_EQ(bus.GetEventBodySingleton<PlayerWantedEvent>().Before, 1);
}

// Each source and taker: a score at once (the player is wanted with it), a
// noise worth it, or nothing.
TEST(WantedSystem, EachCrimeSourceTakesItsEntry) {
    enum class Effect { Score, Noise, None };
    enum class Source { Kill, Rob, Damage, Steal };
    enum class Taker { Officer, PoliceCar, Human, Car, Enemy };
    struct Case {
        const char* name;
        Source source;
        Taker taker;
        bool byPlayerCar; // else by the player himself
        bool flagged;     // the theft event's WasPoliceUnit
        Effect effect;
        int score;
    };
    // The scores are those handed out by MakeConfig. A police victim gives score at once, while a
    // civilian one gives a noise. Ramming with the player's car has its own entries for police, 99
    // for an officer and 110 for a police car, against 88 and 44 when the player is the dealer
    // himself. For a robbery the taker is placed but the event does not name it.
    const Case cases[] = {
        {"killing an officer", Source::Kill, Taker::Officer, false, false, Effect::Score, 22},
        {"killing a gang member", Source::Kill, Taker::Human, false, false, Effect::Noise, 11},
        {"killing an enemy", Source::Kill, Taker::Enemy, false, false, Effect::None, 0},
        {"a robbery", Source::Rob, Taker::Human, false, false, Effect::Noise, 66},
        {"hitting a pedestrian", Source::Damage, Taker::Human, false, false, Effect::Noise, 77},
        {"hitting a car", Source::Damage, Taker::Car, false, false, Effect::Noise, 33},
        {"hitting a police car", Source::Damage, Taker::PoliceCar, false, false, Effect::Score, 44},
        {"hitting an officer", Source::Damage, Taker::Officer, false, false, Effect::Score, 88},
        {"hitting an enemy", Source::Damage, Taker::Enemy, false, false, Effect::None, 0},
        {"ramming an officer", Source::Damage, Taker::Officer, true, false, Effect::Score, 99},
        {"ramming a police car", Source::Damage, Taker::PoliceCar, true, false, Effect::Score, 110},
        {"ramming a pedestrian", Source::Damage, Taker::Human, true, false, Effect::None, 0},
        {"stealing a police car", Source::Steal, Taker::PoliceCar, false, false, Effect::Score, 55},
        {"stealing a car once police", Source::Steal, Taker::Car, false, true, Effect::Score, 55},
        {"stealing a car", Source::Steal, Taker::Car, false, false, Effect::Noise, 55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case means that no score, noise or event can carry over, so no
        // EndFrame is needed.
        WantedGame f;
        f.Start();
        Entity taker{};
        switch (c.taker) {
        case Taker::Officer:
            taker = f.Officer({2, 0, 0});
            break;
        case Taker::PoliceCar:
            taker = f.PoliceCar({2, 0, 0});
            break;
        case Taker::Human:
            taker = f.Placed("Pedestrian", {2, 0, 0});
            f.world.GetPool<HumanComp>().Add(taker);
            break;
        case Taker::Car:
            taker = f.Placed("Car", {2, 0, 0});
            f.world.GetPool<CarComp>().Add(taker);
            break;
        case Taker::Enemy:
            taker = f.Placed("Enemy", {2, 0, 0});
            f.world.GetPool<HumanComp>().Add(taker);
            f.world.GetPool<FractionComp>().Add(taker).fraction = Fraction::Enemies;
            break;
        }
        Entity dealer = f.player;
        // The dealer is now the car entity and not the player. PlayerCarComp is what ties it to
        // him.
        if (c.byPlayerCar) {
            dealer = f.Placed("Player's car", {1, 0, 0});
            f.world.GetPool<CarComp>().Add(dealer);
            f.world.GetPool<PlayerCarComp>().Add(dealer);
        }
        switch (c.source) {
        case Source::Kill: {
            auto& fractions = f.world.GetPool<FractionComp>();
            // Kill overwrites the fraction, so one the taker already has is passed back unchanged.
            // That keeps the officer in the police and the enemy an enemy; a plain human has none
            // and becomes a gang member.
            f.Kill(taker, dealer, fractions.Has(taker) ? fractions.Get(taker).fraction : Fraction::GreenGang);
            break;
        }
        case Source::Rob:
            f.bus.NewEventSingleton<RobEvent>();
            break;
        case Source::Damage: {
            auto& event = f.bus.NewEvent<DamageEvent>();
            event.dealerId = dealer;
            event.takerId = taker;
            event.damage = 10;
            break;
        }
        case Source::Steal: {
            auto& event = f.bus.NewEventSingleton<CarStealEvent>();
            event.CarEntity = f.world.PackEntity(taker);
            event.WasPoliceUnit = c.flagged;
            break;
        }
        }
        f.Frame();
        const auto noises = f.Noises();
        switch (c.effect) {
        case Effect::Score:
            // A fatal check, because the next line dereferences the pointer.
            ASSERT_NE(f.Wanted(), nullptr);
            EXPECT_EQ(f.Wanted()->Score, c.score);
            EXPECT_TRUE(noises.empty());
            break;
        case Effect::Noise:
            EXPECT_EQ(f.Wanted(), nullptr);
            ASSERT_EQ(noises.size(), 1u);
            EXPECT_EQ(noises[0].Score, c.score);
            break;
        case Effect::None:
            EXPECT_EQ(f.Wanted(), nullptr);
            EXPECT_TRUE(noises.empty());
            break;
        }
    }
}

TEST_F(WantedFixture, TheGateHidesThePoliceHoldsTheStateAndLetsGo) {
    Start();
    // Stands 30 away from the player and takes no part in the kills, so its hiding and return come
    // from the gate alone.
    const Entity officer = Officer({30, 0, 0});
    Host::SceneObject* officerObject = world.GetPool<GameObjectComp>().Get(officer).GameObject.Get();
    world.GetPool<WantedComp>().Add(player).Score = 400;
    const Entity gate = world.NewEntity();
    world.GetPool<DisableWantedSystemComp>().Add(gate);
    for (int i = 0; i < 3; ++i) {
        // A new officer for each round, since Kill adds LastDamageComp to its victim. Had these
        // kills counted, each would have added 22 and the score could not be 1 below.
        Kill(Officer({2, 0, 0}), player, Fraction::Police); // no crime counts behind the gate
        Frame();
        EndFrame();
    }
    EXPECT_FALSE(officerObject->ActiveSelf());
    EXPECT_TRUE(world.GetPool<DisabledPoliceUnitComp>().Has(officer));
    ASSERT_NE(Wanted(), nullptr);
    // The gate cuts the score of 400 down to 1 and marks the state as hidden, but keeps the
    // component for as long as the gate exists.
    EXPECT_EQ(Wanted()->Score, 1);
    EXPECT_TRUE(Wanted()->Hide);

    // Only the component goes; the entity stays. One frame is then enough to bring the officer
    // back and end the state, without the five seconds an unseen player at zero stars would
    // otherwise wait.
    world.GetPool<DisableWantedSystemComp>().Del(gate);
    Frame();
    EXPECT_TRUE(officerObject->ActiveSelf());
    EXPECT_FALSE(world.GetPool<DisabledPoliceUnitComp>().Has(officer));
    EXPECT_EQ(Wanted(), nullptr);
    EXPECT_TRUE(bus.HasEventSingleton<WantedEndEvent>());
}

TEST_F(WantedFixture, ARespawnEndsTheStateNextFrameUnlessSeen) {
    Start();
    world.GetPool<WantedComp>().Add(player).Score = 400;
    // The respawn does not remove the state in its own frame: it lowers the score from 400 to 1,
    // and the state ends in the run after that.
    bus.NewEventSingleton<CreatePlayerEvent>();
    Frame();
    EndFrame();
    ASSERT_NE(Wanted(), nullptr);
    EXPECT_EQ(Wanted()->Score, 1);
    Frame();
    EXPECT_EQ(Wanted(), nullptr);
    // Requests from the frame before may still be in the world, as EndFrame leaves them, so only
    // the last one is compared.
    EXPECT_EQ(Densities().back(), 1.0f);
}

// The exact comparison works because the tests place the player at whole values such as 0 and 100.
// The result points into the vector passed in, so with a temporary from Noises() it is valid only
// within the same expression and must not be stored.
const CrimeNoiseComp* NoiseAt(const std::vector<CrimeNoiseComp>& noises, float x) {
    for (const auto& n : noises)
        if (n.Position.x == x) return &n;
    return nullptr;
}

TEST_F(WantedFixture, NearbyPoliceReactAndOtherwiseOfficersAreCalledInWithinTheLimit) {
    // The limit is raised to 3 later, after Start, and the system has to notice it, so this test
    // also depends on the config being injected by reference.
    config.policeConfig.spawnLimit = 0; // the far officer alone is at the limit
    Start();
    // At 4 the car is inside the noise's radius of 8, and at 40 the officer is outside it. The car
    // investigates but does not raise ReactionCount.
    const Entity car = PoliceCar({4, 0, 0});
    const Entity far = Officer({40, 0, 0});
    bus.NewEventSingleton<RobEvent>(); // a noise of radius 8 that calls in two
    Frame();
    EndFrame();
    EXPECT_TRUE(world.GetPool<InvestigationComp>().Has(car));
    EXPECT_FALSE(world.GetPool<InvestigationComp>().Has(far));
    ASSERT_NE(NoiseAt(Noises(), 0), nullptr);
    EXPECT_EQ(NoiseAt(Noises(), 0)->ReactionCount, 0); // the car is no reaction; the limit holds the call

    // Two noises in one run: the waiting one calls in two (1 live + 2 = 3,
    // the limit), the new one none, as it counts the first one's requests.
    config.policeConfig.spawnLimit = 3;
    // Far from the first robbery, so the second makes a noise of its own. The first lives 10 s and
    // is still there after these frames of 0.1 s.
    PlayerObject().GetTransform().SetPosition({100, 0, 0});
    bus.NewEventSingleton<RobEvent>();
    Frame();
    EndFrame();
    ASSERT_NE(NoiseAt(Noises(), 100), nullptr);
    EXPECT_EQ(NoiseAt(Noises(), 0)->ReactionCount, 2);
    EXPECT_EQ(NoiseAt(Noises(), 100)->ReactionCount, 0);

    // One unit from the second noise, so this officer hears it. The count of 1 below is his own
    // reaction; a call for reinforcements would have added two.
    const Entity near = Officer({101, 0, 0});
    Frame();
    EXPECT_TRUE(world.GetPool<InvestigationComp>().Has(near));
    EXPECT_TRUE(world.GetPool<IgnoreWayPointComp>().Has(near));
    EXPECT_EQ(NoiseAt(Noises(), 100)->ReactionCount, 1);
    EXPECT_FALSE(world.GetPool<InvestigationComp>().Has(far));
}

// A camera looking north from 30 m south of the circle's centre: the first
// two candidates lie in a narrow view, the third (due west) outside it.
struct SpawnAroundFixture : WantedFixture {
    // Start comes last because it injects the camera and resources set up here. Without a mesh the
    // surface still exists but has nothing to sample, which is how the failing case is made.
    void Build(float fieldOfView, bool withMesh) {
        Host::SceneObject& eye = scene.CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 5, -30});
        eye.GetTransform().LookAt({0, 0, 0});
        camera = &eye.AddBehaviour<Host::Camera>();
        camera->fieldOfView = fieldOfView;
        // A square view gives the same angle in width and height, so fieldOfView alone decides
        // whether a candidate is seen.
        camera->aspectOverride = 1;
        auto& surface = scene.CreateObject("Nav").AddBehaviour<Host::NavMeshSurface>();
        if (withMesh) {
            Host::NavGeometry ground;
            ground.AddQuad({0, 0, 0}, {60, 60}, 0.0f, Host::NavArea::Walkable);
            Host::NavMeshData data;
            std::string error;
            ASSERT_TRUE(Host::NavMeshBuilder::Bake(ground, {}, data, error)) << error;
            surface.SetMesh(data);
        }
        content.Write("Templates/Police/Officer.json",
                      R"({"name": "Officer", "behaviours": [{"type": "MonoEntity"}]})");
        behaviours.Register<MonoEntity>("MonoEntity");
        store = std::make_unique<Host::Resources>(scene, Host::ContentRoot(content.Root()), behaviours);
        resources = store.get();
        config.policePrefab.path = "Templates/Police/Officer";
        Start();
    }
    ContentTest::TempContent content;
    Host::BehaviourRegistry behaviours;
    // Declared after the content and the registry it is built from, so it is destroyed before
    // them.
    std::unique_ptr<Host::Resources> store;

    std::vector<SpawnPrefabComp> Spawns() {
        std::vector<SpawnPrefabComp> out;
        auto& pool = world.GetPool<SpawnPrefabComp>();
        for (Entity e : world.GetFilter<Host::Ecs::Inc<SpawnPrefabComp>>()) out.push_back(pool.Get(e));
        return out;
    }
    void Request() {
        SpawnPoliceAroundComp& r = world.GetPool<SpawnPoliceAroundComp>().Add(world.NewEntity());
        r.Center = {0, 0, 0};
        r.Radius = 10;
        // The tries then go round in steps of 60 degrees. With radius 10 the first is at about (5,
        // 8.7), the third at 180 degrees is (-10, 0), and the sixth at 360 degrees is (10, 0), as
        // x and z.
        random.QueueValues({0.0f}); // the first try at 60 degrees
    }
};

TEST_F(SpawnAroundFixture, AnOffScreenPointIsPreferred) {
    // A view of 20 degrees reaches 10 to each side. From z = -30 the first try is about 7 degrees
    // off the axis and visible, while the third is about 18 degrees off and hidden, so x = -10 is
    // expected.
    Build(20, true);
    Request();
    Frame();
    const auto spawns = Spawns();
    ASSERT_EQ(spawns.size(), 1u);
    // The tolerance leaves room for the sampled point on the mesh to differ a little from the
    // exact point on the circle.
    EXPECT_NEAR(spawns[0].Position.x, -10, 0.5f);
    EXPECT_NEAR(spawns[0].Position.z, 0, 0.5f);
    EXPECT_TRUE(spawns[0].Prefab.IsAlive());
    EXPECT_TRUE(spawns[0].ReuseEntity);
    EXPECT_FALSE(spawns[0].UsePooling);
    // The spawn names an entity that exists already and is to be reused, so components such as
    // this one can be attached before the object is made.
    EXPECT_TRUE(world.GetPool<NeedsClosestWayPoint>().Has(spawns[0].Entity));
    EXPECT_EQ(Count(world.GetFilter<Host::Ecs::Inc<SpawnPoliceAroundComp>>()), 0);
}

TEST_F(SpawnAroundFixture, AllInViewTakesTheSixthTry) {
    // With 60 degrees to each side none of the six candidates is hidden. The last one tried is
    // then used, so an officer still comes, though in sight.
    Build(120, true);
    Request();
    Frame();
    const auto spawns = Spawns();
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_NEAR(spawns[0].Position.x, 10, 0.5f);
    EXPECT_NEAR(spawns[0].Position.z, 0, 0.5f);
}

TEST_F(SpawnAroundFixture, SixFailedSamplesDropTheRequest) {
    Build(20, false);
    Request();
    Frame();
    EXPECT_TRUE(Spawns().empty());
    // The request is removed even though nothing was spawned, so it is not tried again in later
    // frames.
    EXPECT_EQ(Count(world.GetFilter<Host::Ecs::Inc<SpawnPoliceAroundComp>>()), 0);
}

} // namespace
