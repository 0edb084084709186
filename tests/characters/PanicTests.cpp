// Panic: area commands reach the people in range, requests start or refresh
// a run, and the end sends the walker back to its ordinary speed.
#include "characters/movement/MovementComps.h"
#include "characters/panic/PanicComps.h"
#include "characters/panic/PanicSystem.h"
#include "characters/panic/ProcessPanicCommandsSystem.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/data/PlayerComp.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/PhysicsScene.h"
#include "tests/characters/CharacterFixture.h"

namespace Kestrine::Testing {
namespace {

using Host::Ecs::Entity;

// Fixture for the panic tests: Person puts walkers into the scene, Scare places an area command,
// and Frame runs the systems over both.
struct PanicGame : CharacterGame {
    std::unique_ptr<Host::PhysicsScene> physics = std::make_unique<Host::PhysicsScene>(engine);
    static constexpr int kNpcLayer = 8;

    PanicGame() {
        physics->World().Layers().SetName(kNpcLayer, "NPC");
        // The order matters. A command turned into a request is served by PanicSystem in the same
        // frame, and the cleaner in between removes last frame's PanicActivatedComp before a new
        // one can be set, so the mark lasts to the end of the frame in which a run starts.
        Group<ProcessPanicCommandsSystem, Host::Ecs::Cleaner<PanicActivatedComp>, PanicSystem>(
            [this](Host::Ecs::Systems& group) { group.Inject(*physics); });
    }
    // Members of this struct are destroyed before those of CharacterGame, so without this the
    // systems would outlive the physics scene injected into them.
    ~PanicGame() { systems.reset(); }

    // A walker at `at` whose capsule is its only "NPC" collider.
    Entity Person(Host::Vector3 at, float probability = 1, float time = 7) {
        const Entity e = Bound("Person", at);
        Host::SceneObject& object = ObjectOf(e);
        object.SetLayer(kNpcLayer);
        auto& mono = object.AddBehaviour<MonoEntity>();
        mono.Make(*world, e);
        object.AddBehaviour<Host::CapsuleCollider>();
        // A hit on the capsule yields a collider, not an entity. This link leads from the object's
        // collider to the MonoEntity made for e.
        object.AddBehaviour<ColliderMonoEntity>().monoEntity = object.GetHandle<MonoEntity>();
        HumanComp& human = Add<HumanComp>(e);
        human.panicProbability = probability;
        human.panicTime = time;
        AgentComp& agent = Add<AgentComp>(e);
        // Both speeds start equal because the end of a panic puts originalSpeed back into speed.
        agent.speed = agent.originalSpeed = 1.5f;
        return e;
    }
    // The command sits on an entity of its own, not on a person.
    void Scare(Host::Vector3 at, float radius) {
        PanicCommandComp& command = Add<PanicCommandComp>(world->NewEntity());
        command.Position = at;
        command.Radius = radius;
    }
};

// All four stand within 1.5 m of a scare of radius 5, so whoever is skipped is skipped for a
// component and not for the distance.
TEST(PanicCommands, LeaveThePlayerThePoliceAndPendingRequestsAlone) {
    PanicGame game;
    const Entity player = game.Person({0, 0, 0});
    game.Add<PlayerComp>(player);
    const Entity officer = game.Person({1, 0, 0});
    game.Add<PoliceUnitComp>(officer);
    const Entity pending = game.Person({0, 0, 1});
    // Not forced, so this request still has to pass the panic roll; 0.5 against a probability of 1
    // does.
    game.Add<AddPanicComp>(pending).Forced = false;
    const Entity walker = game.Person({1, 0, 1});
    // The pending request is served by the panic step in this same frame.
    game.random.QueueValues({0.5f, 0.5f, 0.5f});
    game.Scare({0, 0, 0}, 5);
    game.Frame();
    EXPECT_FALSE(game.Has<PanicComp>(player));
    EXPECT_FALSE(game.Has<PanicComp>(officer));
    EXPECT_TRUE(game.Has<PanicComp>(walker));
    EXPECT_TRUE(game.Has<PanicComp>(pending));
    EXPECT_EQ(game.Count<PanicCommandComp>(), 0);
}

TEST(PanicCommands, CatchAtMostTenColliders) {
    PanicGame game;
    std::vector<Entity> people;
    // The row runs from 0 to 1.3 m, well inside the radius of 10, and the probability is 1, so the
    // collider limit alone leaves four of the fourteen out. Which ten are caught is not checked.
    for (int i = 0; i < 14; ++i) people.push_back(game.Person({0.1f * static_cast<float>(i), 0, 0}));
    game.Scare({0, 0, 0}, 10);
    game.Frame();
    int panicking = 0;
    for (Entity e : people) panicking += game.Has<PanicComp>(e) ? 1 : 0;
    EXPECT_EQ(panicking, ProcessPanicCommandsSystem::kMaxColliders);
}

// The first roll decides whether the command reaches the walker, the second whether the request
// becomes a run. With 0.5, rolls of 0.4 and 0.4 pass both, while 0.4 and 0.6 fail at the second.
TEST(PanicCommands, ProbabilityGatesBothRolls) {
    struct Case {
        float probability;
        float commandRoll;
        float panicRoll;
        bool panics;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f, false},                             // never from a command
        {1.0f, 0.99f, 0.99f, true}, {0.5f, 0.4f, 0.6f, false}, // reached, then the second roll fails
        {0.5f, 0.6f, 0.1f, false},                             // not reached
        {0.5f, 0.4f, 0.4f, true},
    };
    for (const Case& c : cases) {
        // A fresh game for each case, so a roll left in the queue cannot slip into the next one.
        PanicGame game;
        const Entity walker = game.Person({0, 0, 0}, c.probability);
        game.random.QueueValues({c.commandRoll, c.panicRoll});
        game.Scare({0, 0, 0}, 3);
        game.Frame();
        EXPECT_EQ(game.Has<PanicComp>(walker), c.panics) << c.probability << " " << c.commandRoll;
    }
}

// With a probability of 0, the run can start because Forced skips the roll.
TEST(Panic, ForcedRequestStartsWithOwnTimeAndRunsFast) {
    PanicGame game;
    const Entity walker = game.Person({0, 0, 0}, 0.0f, 7);
    game.Add<AddPanicComp>(walker).Forced = true;
    game.Frame();
    ASSERT_TRUE(game.Has<PanicComp>(walker));
    EXPECT_TRUE(game.Has<PanicActivatedComp>(walker));
    // The clock already runs in the starting frame, so one step of 1/30 s is gone from the 7.
    EXPECT_NEAR(game.Get<PanicComp>(walker).Time, 7 - 1.0f / 30, 1e-4);
    EXPECT_FLOAT_EQ(game.Get<AgentComp>(walker).speed, PanicSystem::kRunSpeed);
    EXPECT_TRUE(game.Has<NeedsClosestWayPoint>(walker));
    EXPECT_FALSE(game.Has<AddPanicComp>(walker));
}

TEST(Panic, SecondRequestRefreshesTheClockWithoutASecondStart) {
    PanicGame game;
    const Entity walker = game.Person({0, 0, 0}, 0.0f, 2);
    game.Add<AddPanicComp>(walker).Forced = true;
    // Thirty frames use up one of the two seconds, so a refreshed clock can be told from one that
    // merely ran on.
    game.Frame(30);
    ASSERT_TRUE(game.Has<PanicComp>(walker));
    EXPECT_FALSE(game.Has<PanicActivatedComp>(walker));
    game.Get<AgentComp>(walker).speed = 3; // a change the refresh must not undo
    game.Add<AddPanicComp>(walker).Forced = true;
    game.Frame();
    EXPECT_FALSE(game.Has<PanicActivatedComp>(walker));
    EXPECT_NEAR(game.Get<PanicComp>(walker).Time, 2 - 1.0f / 30, 1e-4);
    EXPECT_FLOAT_EQ(game.Get<AgentComp>(walker).speed, 3);
}

TEST(Panic, EndRestoresTheOriginalSpeedAndSeeksAWaypoint) {
    PanicGame game;
    const Entity walker = game.Person({0, 0, 0}, 0.0f, 1);
    game.Add<AddPanicComp>(walker).Forced = true;
    game.Frame();
    // The start already added this component. Left in place, it would let the last check pass even
    // if the end added none.
    game.world->GetPool<NeedsClosestWayPoint>().Del(walker); // the waypoint step took it
    // One second is thirty frames and the first has been run above, so this leaves one frame to
    // spare for rounding.
    game.Frame(30);
    EXPECT_FALSE(game.Has<PanicComp>(walker));
    EXPECT_FLOAT_EQ(game.Get<AgentComp>(walker).speed, 1.5f);
    EXPECT_TRUE(game.Has<NeedsClosestWayPoint>(walker));
}

// With no HumanComp there is neither a probability nor a time to read, so the unforced request
// succeeds and takes the default time.
TEST(Panic, SomethingWithoutHumanCompAlwaysPanicsForFiveSeconds) {
    PanicGame game;
    const Entity thing = game.Bound("Thing");
    game.Add<AddPanicComp>(thing);
    game.Frame();
    ASSERT_TRUE(game.Has<PanicComp>(thing));
    EXPECT_FLOAT_EQ(game.Get<PanicComp>(thing).Time, PanicSystem::kDefaultTime); // no agent: not counted down
}

} // namespace
} // namespace Kestrine::Testing
