/*
 * Covers what follows once a character or car is to die: DieSystem runs the configured actions and
 * turns DieComp into DeadComp, CorpseSystem removes dead NPCs after a delay, and
 * UnderworldDeathSystem deals with whatever has fallen below the world. Each test installs just
 * the one system it checks and sets up the components that an earlier stage would have left.
 * Results are read from the components, events and scene objects after a frame.
 */
#include "CharacterFixture.h"

#include "characters/damage/DamageComps.h"
#include "characters/death/CorpseSystem.h"
#include "characters/death/DeathComps.h"
#include "characters/death/DieSystem.h"
#include "characters/death/UnderworldDeathSystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/data/HealthComp.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// Notes what the dying object looked like when its onDie callback ran.
class Witness : public Host::Behaviour {
public:
    Host::ObjectHandle watched;
    std::vector<bool> seenActive;
    // Answers only to "Died" and records the watched object's state at that moment, so the list
    // shows both how often the callback came and whether it came before the deactivations. The
    // watched handle must be set and alive by then.
    bool OnMessage(std::string_view name, const std::any&) override {
        if (name != "Died") return false;
        seenActive.push_back(watched.Get()->ActiveSelf());
        return true;
    }
};

// One entity carries the full set of actions; the other three carry none and check the extra marks
// given to followers and cars.
TEST(DieSystem, ActionsRunInOrderThenTheMarkTurnsDead) {
    CharacterGame game;
    game.Group<DieSystem>();
    const Entity e = game.Bound("Dying");
    Host::SceneObject& mark = game.scene.CreateObject("Mark");
    Host::SceneObject& flag = game.scene.CreateObject("Flag");
    // Starts inactive, so its being active at the end can only come from the activation list
    // having run after the deactivation list.
    flag.SetActive(false);
    auto& witness = game.scene.CreateObject("Witness").AddBehaviour<Witness>();
    witness.watched = mark.Handle();
    auto& actions = game.Add<DieActionsComp>(e);
    actions.onDie = {{witness.Object().Handle(), "Died", ""}};
    // Deactivated, then activated again: the later list wins.
    actions.toDeactivate = {mark.Handle(), flag.Handle()};
    actions.toActivate = {flag.Handle()};
    actions.toDisable = {witness.Handle()};
    game.Add<DieComp>(e);
    const Entity follower = game.Bound("Follower");
    game.Add<AgentFollowComp>(follower);
    game.Add<DieComp>(follower);
    const Entity stopping = game.Bound("Stopping");
    game.Add<AgentFollowComp>(stopping);
    // This one already has the stop mark when it dies, so the system must cope with the component
    // being present as well as missing.
    game.Add<AgentStopFollowComp>(stopping);
    game.Add<DieComp>(stopping);
    const Entity car = game.Bound("Car");
    game.Add<CarComp>(car);
    game.Add<DieComp>(car);
    game.Frame();

    // A single true means one call, made while the mark was still active.
    EXPECT_EQ(witness.seenActive, std::vector<bool>{true}); // onDie came first
    EXPECT_FALSE(mark.ActiveSelf());
    EXPECT_TRUE(flag.ActiveSelf());
    EXPECT_FALSE(witness.Enabled());
    for (Entity dead : {e, follower, stopping, car}) {
        EXPECT_TRUE(game.Has<DeadComp>(dead));
        EXPECT_FALSE(game.Has<DieComp>(dead));
    }
    EXPECT_TRUE(game.Has<AgentStopFollowComp>(follower));
    EXPECT_TRUE(game.Has<AgentStopFollowComp>(stopping));
    EXPECT_TRUE(game.Has<DeadCarVfxComp>(car));
    EXPECT_FALSE(game.Has<DeadCarVfxComp>(e));
}

// The first frame only marks the NPC as a corpse and starts the delay; DestroyComp comes once the
// 0.1 has run out. The player is just as dead and human, but PlayerComp keeps it from ever being
// marked as a corpse here.
TEST(CorpseSystem, ADeadNpcGoesAfterTheDelayTheDeadPlayerStays) {
    CharacterGame game;
    game.config.npcCorpseDelayTime = 0.1f;
    game.Group<CorpseSystem>();
    const Entity npc = game.Bound("Npc");
    game.Add<HumanComp>(npc);
    game.Add<DeadComp>(npc);
    const Entity player = game.Bound("Player");
    game.Add<HumanComp>(player);
    game.Add<PlayerComp>(player);
    game.Add<DeadComp>(player);
    game.Frame();
    ASSERT_TRUE(game.Has<CorpseComp>(npc));
    EXPECT_FALSE(game.Has<DestroyComp>(npc));
    game.Frame(3);
    EXPECT_TRUE(game.Has<DestroyComp>(npc));
    EXPECT_FALSE(game.Has<CorpseComp>(player));
}

class UnderworldTest : public ::testing::Test {
protected:
    // Only the height matters to the kill level. No kind is set, so a test adds HumanComp or
    // CarComp itself, and an entity left without either counts as a plain prop.
    Entity Living(const char* name, float y, float health = 40) {
        const Entity e = game.Bound(name, Vector3(3, y, 4));
        game.Add<HealthComp>(e) = {100, health, false};
        return e;
    }
    CharacterGame game;
};

// Standing exactly at the kill level is not below it, so that human keeps its 40 health. The NPC
// at -5 loses all 40 as world damage, and the car is blocked rather than destroyed. The two props
// show that plain objects are removed only much deeper, at a limit between -49 and -50.5.
TEST_F(UnderworldTest, BelowTheKillLevel) {
    game.Group<UnderworldDeathSystem>();
    const Entity edge = Living("Edge", UnderworldDeathSystem::KillLevel);
    game.Add<HumanComp>(edge);
    const Entity npc = Living("Npc", -5);
    game.Add<HumanComp>(npc);
    const Entity car = Living("Car", -5);
    game.Add<CarComp>(car);
    const Entity prop = Living("Prop", -49);
    const Entity deep = Living("Deep", -50.5f);
    game.Frame();
    EXPECT_EQ(game.Get<HealthComp>(edge).health, 40);
    EXPECT_EQ(game.Get<HealthComp>(npc).health, 0);
    EXPECT_EQ(game.Get<LastDamageComp>(npc).Damage, 40);
    EXPECT_EQ(game.Get<LastDamageComp>(npc).Reason, EDamageReasonType::World);
    EXPECT_EQ(game.Get<BlockedCarComp>(car).Time, 999);
    EXPECT_FALSE(game.Has<BlockedCarComp>(npc));
    EXPECT_FALSE(game.Has<DestroyComp>(prop));
    EXPECT_TRUE(game.Has<DestroyComp>(deep));
    EXPECT_FALSE(game.Has<DestroyComp>(npc));
}

TEST_F(UnderworldTest, TheFallenPlayerGetsOneRequestAndWithoutAMeshTheResurrectSpawnPoint) {
    game.Group<UnderworldDeathSystem>();
    const Entity wasted = game.Bound("Wasted Point", Vector3(9, 0, 9));
    game.Add<PlayerSpawnPointComp>(wasted).Type = RespawnType::Wasted;
    const Entity home = game.Bound("Home Point", Vector3(7, 0, 7));
    // The type is a set of flags. This point must be found by its Resurrect bit although Home is
    // set as well, so a test for equality would miss it.
    game.Add<PlayerSpawnPointComp>(home).Type = static_cast<RespawnType>(static_cast<uint8_t>(RespawnType::Resurrect) |
                                                                         static_cast<uint8_t>(RespawnType::Home));
    const Entity player = Living("Player", -6);
    game.Add<PlayerComp>(player);
    game.Add<HumanComp>(player);
    // A long ragdoll time, so the 0 expected below shows that the fall cuts it short.
    game.Add<ActiveRagDollComp>(player).Time = 3600;
    game.Frame();
    EXPECT_EQ(game.Get<HealthComp>(player).health, 40); // not killed
    EXPECT_EQ(game.Get<ActiveRagDollComp>(player).Time, 0);
    EXPECT_EQ(game.Get<RespawnPlayerComp>(player).RespawnType, RespawnType::Resurrect);
    EXPECT_EQ(game.Get<RespawnPlayerComp>(player).Delay, UnderworldDeathSystem::DestroyDelay);
    EXPECT_EQ(game.Get<ResurrectPosition>(player).Position, Vector3(7, 0, 7));
    EXPECT_TRUE(game.bus.HasEventSingleton<LeaveCarEvent>());
    // Still falling: the event again, but the first request and point stay.
    game.Get<RespawnPlayerComp>(player).Delay = 1;
    // Moves the spawn point after it was chosen. If the position were looked up again, it would
    // read (1, 0, 1) instead of the first (7, 0, 7).
    game.ObjectOf(home).GetTransform().SetPosition(Vector3(1, 0, 1));
    // Removed so that finding it after the next frame proves it was raised anew and is not left
    // over from the first.
    game.bus.DestroyEventSingleton<LeaveCarEvent>();
    game.Frame();
    EXPECT_EQ(game.Get<RespawnPlayerComp>(player).Delay, 1);
    EXPECT_EQ(game.Get<ResurrectPosition>(player).Position, Vector3(7, 0, 7));
    EXPECT_TRUE(game.bus.HasEventSingleton<LeaveCarEvent>());
}

} // namespace
