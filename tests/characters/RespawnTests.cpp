/*
 * Runs requests for a new player and checks what they leave in the pools. A served request picks a
 * place, puts a SpawnPrefabComp with an entity prepared as the player into the world, marks the
 * old player for destruction and disappears; one that cannot be served yet stays and is tried
 * again in later frames. The fixture registers the player template and makes points, requests and
 * players, while each test chooses its systems. Where SpawnSystem is left out, nothing uses up the
 * spawn request, so it can be read after the frame.
 */
#include "CharacterFixture.h"

#include "characters/health/HealthComps.h"
#include "characters/player/CreatePlayerSystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/player/RespawnPlayerSystem.h"
#include "characters/shared/CharacterComps.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/spawn/SpawnSystems.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

class RespawnTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Content({{"Characters/Player.json", R"({"name": "Player", "behaviours": [{"type": "MonoEntity"}]})"}});
        game.config.playerPrefab.path = "Characters/Player";
    }
    // The mask is a set of bits, so one point can serve several kinds of request: 1 is Resurrect,
    // 2 Busted, 4 Wasted and 8 Home. A mask of 6 serves Busted and Wasted, 15 all four.
    Entity Point(uint8_t mask, Vector3 at, float yaw = 0.0f) {
        const Entity e = game.Bound("SpawnPoint", at, Host::Euler(0.0f, yaw, 0.0f));
        game.Add<PlayerSpawnPointComp>(e).Type = static_cast<RespawnType>(mask);
        return e;
    }
    // The request gets an entity of its own, so it does not depend on a player being there.
    Entity Request(RespawnType type, float delay = 0.0f) {
        const Entity e = game.world->NewEntity();
        auto& request = game.Add<RespawnPlayerComp>(e);
        request.RespawnType = type;
        request.Delay = delay;
        return e;
    }
    Entity Player(Vector3 at, float yaw = 0.0f) {
        const Entity e = game.Bound("Player", at, Host::Euler(0.0f, yaw, 0.0f));
        game.Add<PlayerComp>(e);
        return e;
    }
    // The spawn request made for the new player (one per spawn).
    const SpawnPrefabComp* Spawned() {
        auto& pool = game.world->GetPool<SpawnPrefabComp>();
        // Null stands for no spawn as well as for more than one, so a test that gets a pointer has
        // also shown that there was exactly one.
        return pool.GetCount() == 1 ? &pool.Get(pool.GetEntities()[0]) : nullptr;
    }
    RespawnPlayerSystem& System() { return dynamic_cast<RespawnPlayerSystem&>(game.systems->GetSystem(0)); }
    CharacterGame game;
};

// A point must hold all the bits of the request, and the earliest such point wins. Wasted (4) gets
// the point at x = 2 with mask 6. Home (8) gets x = 3, although 15 at x = 4 would do too. The
// combined 10 needs both 8 and 2, which neither 6 nor 8 has, so it goes to x = 4.
TEST_F(RespawnTest, FirstPointWhoseMaskCoversTheRequest) {
    struct Case {
        RespawnType type;
        uint8_t raw;
        float expectedX;
    };
    for (const Case c :
         {Case{RespawnType::Resurrect, 1, 1}, Case{RespawnType::Busted, 2, 2}, Case{RespawnType::Wasted, 4, 2},
          Case{RespawnType::Home, 8, 3}, Case{RespawnType::Home, 10, 4}}) {
        SCOPED_TRACE(int(c.raw));
        // Each case has its own world, so spawns and points of an earlier case do not count.
        CharacterGame local;
        local.Content({{"Characters/Player.json", R"({"behaviours": [{"type": "MonoEntity"}]})"}});
        local.config.playerPrefab.path = "Characters/Player";
        local.Group<RespawnPlayerSystem>();
        for (auto [mask, x] : {std::pair{1, 1.0f}, std::pair{6, 2.0f}, std::pair{8, 3.0f}, std::pair{15, 4.0f}}) {
            const Entity p = local.Bound("Point", {x, 0, 0});
            local.Add<PlayerSpawnPointComp>(p).Type = static_cast<RespawnType>(mask);
        }
        const Entity r = local.world->NewEntity();
        // The number is cast directly, so that a combination of bits such as 10 can be requested
        // too.
        local.Add<RespawnPlayerComp>(r).RespawnType = static_cast<RespawnType>(c.raw);
        local.Frame();
        auto& spawns = local.world->GetPool<SpawnPrefabComp>();
        ASSERT_EQ(spawns.GetCount(), 1);
        const SpawnPrefabComp& spawn = spawns.Get(spawns.GetEntities()[0]);
        EXPECT_EQ(spawn.Position.x, c.expectedX);
        EXPECT_TRUE(spawn.Prefab.IsAlive());
        // The new player's entity exists before its object does. The spawn is told to use that
        // entity, which is why it already carries the player's components here.
        EXPECT_TRUE(spawn.ReuseEntity);
        EXPECT_FALSE(spawn.UsePooling);
        EXPECT_TRUE(local.Has<PlayerComp>(spawn.Entity));
        EXPECT_TRUE(local.Has<LookDirectionComp>(spawn.Entity));
        EXPECT_TRUE(local.Has<HumanComp>(spawn.Entity));
        EXPECT_FALSE(local.Has<RespawnPlayerComp>(r));
        EXPECT_TRUE(local.bus.HasEventSingleton<CreatePlayerEvent>());
    }
}

// No spawn point exists, so place and rotation can come from nowhere but the old player.
TEST_F(RespawnTest, ResurrectWithAPlayerStaysWhereHeIs) {
    game.Group<RespawnPlayerSystem>();
    const Entity old = Player({5, 0, 5}, 90.0f);
    Request(RespawnType::Resurrect);
    game.Frame();
    const SpawnPrefabComp* spawn = Spawned();
    ASSERT_NE(spawn, nullptr);
    EXPECT_NEAR(spawn->Position.x, 5.0f, 1e-5f);
    EXPECT_NEAR(Host::Angle(spawn->Rotation, Host::Euler(0.0f, 90.0f, 0.0f)), 0.0f, 0.1f);
    EXPECT_TRUE(game.Has<DestroyComp>(old));

    // A marked resurrect position wins over the body's place and is used up.
    CharacterGame other;
    other.Content({{"Characters/Player.json", R"({"behaviours": [{"type": "MonoEntity"}]})"}});
    other.config.playerPrefab.path = "Characters/Player";
    other.Group<RespawnPlayerSystem>();
    const Entity marked = other.Bound("Player", {5, 0, 5});
    other.Add<PlayerComp>(marked);
    // The mark lies far from the body at (5, 0, 5), so the result shows which of the two was used.
    other.Add<ResurrectPosition>(marked).Position = {-3, 0, 7};
    other.Add<RespawnPlayerComp>(other.world->NewEntity()).RespawnType = RespawnType::Resurrect;
    other.Frame();
    auto& spawns = other.world->GetPool<SpawnPrefabComp>();
    ASSERT_EQ(spawns.GetCount(), 1);
    EXPECT_EQ(spawns.Get(spawns.GetEntities()[0]).Position, Vector3(-3, 0, 7));
    EXPECT_FALSE(other.Has<ResurrectPosition>(marked));
}

TEST_F(RespawnTest, WastedReplacesThePlayerHandsOverFollowersAndCleansTargets) {
    game.Group<RespawnPlayerSystem>();
    Point(4, {10, 0, 0});
    const Entity old = Player({0, 0, 0});
    const Entity stranger = game.world->NewEntity();
    game.Add<AttackableComp>(stranger);
    const Entity follower = game.world->NewEntity();
    game.Add<AgentFollowComp>(follower).FollowEntity = game.world->PackEntity(old);
    // This follower is the counterpart: it follows somebody else and must not be handed to the new
    // player.
    const Entity otherFollower = game.world->NewEntity();
    game.Add<AgentFollowComp>(otherFollower).FollowEntity = game.world->PackEntity(stranger);

    const Entity target = game.world->NewEntity();
    game.Add<AttackableComp>(target);
    Host::SceneObject& mark = game.scene.CreateObject("Mark");
    game.Add<TargetMarkComp>(target).markObject = mark.Handle();
    game.Add<HpBarComp>(target);
    game.Add<HpBarUpdateComp>(target);
    // One target has a mark and a health bar, the other has neither, so the clean-up has to cope
    // with targets that lack these components.
    game.Add<AttackTargetsComp>(old).Targets = {game.world->PackEntity(target), game.world->PackEntity(stranger)};

    Request(RespawnType::Wasted);
    game.Frame();
    const SpawnPrefabComp* spawn = Spawned();
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->Position, Vector3(10, 0, 0));
    EXPECT_TRUE(game.Has<DestroyComp>(old));
    Entity followed = -1;
    ASSERT_TRUE(game.world->Unpack(game.Get<AgentFollowComp>(follower).FollowEntity, followed));
    // The follower is moved over in the same frame, straight to the entity that the spawn will
    // use.
    EXPECT_EQ(followed, spawn->Entity);
    EXPECT_FALSE(game.Has<AgentPlayerFollowReassignComp>(follower));
    ASSERT_TRUE(game.world->Unpack(game.Get<AgentFollowComp>(otherFollower).FollowEntity, followed));
    EXPECT_EQ(followed, stranger);
    EXPECT_TRUE(game.Get<AttackTargetsComp>(old).Targets.empty());
    // The mark is switched off directly, while the health bar is asked to hide through its update
    // component.
    EXPECT_FALSE(mark.ActiveSelf());
    EXPECT_TRUE(game.Get<HpBarUpdateComp>(target).Hide);
}

TEST_F(RespawnTest, NoCoveringPointKeepsThePlayerAndTheRequest) {
    game.Group<RespawnPlayerSystem>();
    Point(6, {10, 0, 0}); // Busted and Wasted only
    const Entity old = Player({0, 0, 0});
    const Entity r = Request(RespawnType::Home);
    {
        Host::LogCapture log;
        // Three frames, so that a message repeated on every try would be counted more than once.
        game.Frame(3);
        EXPECT_TRUE(log.Contains("Home (mask 8)"));
        EXPECT_EQ(log.Count(Host::LogLevel::Error), 1); // once, not every frame
    }
    EXPECT_FALSE(game.Has<DestroyComp>(old));
    EXPECT_TRUE(game.Has<RespawnPlayerComp>(r));
    EXPECT_EQ(Spawned(), nullptr);

    // Points are looked for again on each try, so one that appears later serves the waiting
    // request in the next frame.
    Point(8, {-10, 0, 0});
    game.Frame();
    ASSERT_NE(Spawned(), nullptr);
    EXPECT_EQ(Spawned()->Position, Vector3(-10, 0, 0));
    EXPECT_TRUE(game.Has<DestroyComp>(old));
    EXPECT_FALSE(game.Has<RespawnPlayerComp>(r));
}

// Ten frames are 0.33 s, short of the delay of 0.5 s. The thirty paused frames would have been
// enough to complete it if they counted, and the last six bring the game time to 0.53 s.
TEST_F(RespawnTest, DelayIsGameTime) {
    game.Group<RespawnPlayerSystem>();
    Point(15, {1, 0, 0});
    const Entity r = Request(RespawnType::Wasted, 0.5f);
    game.Frame(10);
    EXPECT_TRUE(game.Has<RespawnPlayerComp>(r));
    game.engine.GetTime().SetTimeScale(0.0f);
    game.Frame(30);
    EXPECT_TRUE(game.Has<RespawnPlayerComp>(r)); // a paused game does not count down
    game.engine.GetTime().SetTimeScale(1.0f);
    game.Frame(6);
    EXPECT_FALSE(game.Has<RespawnPlayerComp>(r));
    EXPECT_NE(Spawned(), nullptr);
}

TEST_F(RespawnTest, FirstSpawnAtStartAndAZeroRotationIsIdentity) {
    // The point is there before the systems are set up, with the Resurrect bit that the first
    // spawn looks for.
    Point(1, {3, 0, 3}, 45.0f);
    game.Group<CreatePlayerSystem, RespawnPlayerSystem, SpawnSystem>();
    // Counted before the first frame, so this component is made while the group is set up.
    EXPECT_EQ(game.Count<UpdateItemsNewStateComp>(), 1);
    // One frame is enough because each system finds what the one before it left: the request, then
    // the spawn, then the bound object.
    game.Frame();
    auto& players = game.world->GetPool<PlayerComp>();
    ASSERT_EQ(players.GetCount(), 1);
    const Entity player = players.GetEntities()[0];
    ASSERT_TRUE(game.Has<GameObjectComp>(player)); // the template is bound the same frame
    EXPECT_EQ(game.ObjectOf(player).GetTransform().Position(), Vector3(3, 0, 3));

    auto& respawn = dynamic_cast<RespawnPlayerSystem&>(game.systems->GetSystem(1));
    // Four zeros are not a rotation and could not be normalised, so the spawn has to carry the
    // identity instead. The call is made between frames, which leaves its spawn request in the
    // pool to be read.
    respawn.SpawnPlayer({0, 0, 0}, Host::MakeQuaternion(0, 0, 0, 0));
    auto& spawns = game.world->GetPool<SpawnPrefabComp>();
    ASSERT_EQ(spawns.GetCount(), 1);
    EXPECT_NEAR(Host::Angle(spawns.Get(spawns.GetEntities()[0]).Rotation, Host::IdentityQuaternion()), 0.0f, 1e-3f);
}

// A template that cannot be had keeps the request waiting, logged once (each
// frame used to read, parse and log it again); once the content can have
// changed, the request is served.
class RespawnWithoutTemplateTest : public RespawnTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RespawnWithoutTemplateTest, KeepsTheRequestAndLogsOnce) {
    game.Content({{"Characters/Broken.json", R"({"name": )"}, {"Characters/Good.json", R"({"name": "Player"})"}});
    // Replaces the working path from SetUp before the system first looks for the template.
    game.config.playerPrefab.path = GetParam();
    game.Group<RespawnPlayerSystem>();
    Point(15, {1, 0, 0});
    const Entity old = Player({0, 0, 0});
    const Entity r = Request(RespawnType::Wasted);
    Host::LogCapture log;
    game.Frame(300);
    EXPECT_TRUE(log.Contains(GetParam()));
    // Two messages in all after 300 tries, errors and warnings taken together.
    EXPECT_EQ(log.Count(Host::LogLevel::Error) + log.Count(Host::LogLevel::Warning), 2) << log.Text();
    EXPECT_TRUE(game.Has<RespawnPlayerComp>(r));
    // The old player must stay as long as there is no template, or the game would be left without
    // a player.
    EXPECT_FALSE(game.Has<DestroyComp>(old));

    // Clearing the loaded resources and changing the path lets the system try again, and the next
    // frame serves the request that has been waiting.
    game.resources->Clear();
    game.config.playerPrefab.path = "Characters/Good";
    game.Frame();
    EXPECT_FALSE(game.Has<RespawnPlayerComp>(r));
    EXPECT_TRUE(game.Has<DestroyComp>(old));
}

// The first path has no file in the content; the second has one whose JSON breaks off.
INSTANTIATE_TEST_SUITE_P(MissingOrMalformed, RespawnWithoutTemplateTest,
                         ::testing::Values("Characters/Nobody", "Characters/Broken"));

} // namespace
