// Battle mode from triggers and drawn weapons, and the retreat to cover of a
// reloading fighter.
#include "characters/battle/BattleComps.h"
#include "characters/battle/BattleModeSystem.h"
#include "characters/battle/RetreatSystem.h"
#include "characters/guns/GunComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/shared/CombatComps.h"
#include "core/data/PlayerComp.h"
#include "core/events/GameEvents.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/log/Log.h"
#include "tests/characters/CharacterFixture.h"

namespace Kestrine::Testing {
namespace {

using Host::Ecs::Entity;

// Both systems share one group, so the retreat tests run with battle mode live beside them.
struct BattleGame : CharacterGame {
    BattleGame() { Group<BattleModeSystem, RetreatSystem>(); }

    // Bound makes the scene object and its entity together; the MonoEntity then ties the object
    // back to that entity. Trigger takes a handle to this behaviour, so a character has to come
    // from here before it gets a trigger.
    Entity Human(const char* name, Host::Vector3 at, Fraction side) {
        const Entity e = Bound(name, at);
        ObjectOf(e).AddBehaviour<MonoEntity>().Make(*world, e);
        Add<HumanComp>(e);
        Add<FractionComp>(e).fraction = side;
        return e;
    }
    // The trigger sits on its character, as the templates author it.
    void Trigger(Entity character, float radius) {
        // The trigger carries the MonoEntity of its own character, which lets the system tell that
        // character apart from the others in range.
        BattleModeTriggerComp& trigger = Add<BattleModeTriggerComp>(character);
        trigger.monoEntity = ObjectOf(character).GetHandle<MonoEntity>();
        trigger.radius = radius;
    }
    // Deletes the battle events after each frame, so an event raised by a test is there for
    // exactly one frame. A test that wants to see an event the system raised must step with
    // LiveGame::Frame instead, which leaves it on the bus.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The qualifier matters: this Frame hides the base one, and an unqualified call would
            // recurse without end.
            LiveGame::Frame();
            // The end-of-frame event deletion.
            bus.DestroyEventSingleton<InBattleModeEvent>();
            bus.DestroyEventSingleton<OutBattleModeEvent>();
            bus.DestroyEventSingleton<ActivateBattleModeEvent>();
            bus.DestroyEventSingleton<DeactivateBattleModeEvent>();
        }
    }
};

// The radius is 8. The enemy at {0, 5, 7} is about 8.6 away in space but 7 on the ground, so it
// counts only if height is ignored.
TEST(BattleTriggers, AnEnemyInRangeHoldsBattleModeUntilASecondAfterItLeaves) {
    BattleGame game;
    const Entity player = game.Human("Player", {0, 0, 0}, Fraction::Player);
    game.Add<PlayerComp>(player);
    game.Trigger(player, 8);
    const Entity enemy = game.Human("Enemy", {0, 5, 7}, Fraction::Enemies); // height does not count
    // One plain frame, so that the entry event is still on the bus for the check below.
    game.LiveGame::Frame();
    EXPECT_TRUE(game.bus.HasEventSingleton<InBattleModeEvent>());
    // Two seconds at 30 frames a second, twice the hold time: an enemy that stays in range has to
    // keep renewing the mode.
    game.Frame(60);
    ASSERT_TRUE(game.Has<BattleModeComp>(player));
    EXPECT_FALSE(game.Get<BattleModeComp>(player).alwaysOn);
    // Now 9 away on the ground, just past the radius of 8, so the countdown starts.
    game.ObjectOf(enemy).GetTransform().SetPosition({0, 0, 9});
    game.Frame(27); // 0.9 s
    EXPECT_TRUE(game.Has<BattleModeComp>(player));
    // 27 + 4 = 31 frames, about 1.03 s after the enemy left. The plain frames keep the exit event
    // for the last check.
    game.LiveGame::Frame(4);
    EXPECT_FALSE(game.Has<BattleModeComp>(player));
    EXPECT_TRUE(game.bus.HasEventSingleton<OutBattleModeEvent>());
}

// Humans are examined in the order they were made, and the first one in range other than the
// trigger's own character settles the answer, so the order of creation below is part of each case.
TEST(BattleTriggers, FirstHumanInRangeDecides) {
    struct Case {
        const char* name;
        bool ownFractionEnemy; // the trigger's character is itself of the enemies
        bool bystanderFirst;   // a non-enemy made (and so examined) before the enemy
        bool enters;
    };
    const Case cases[] = {
        {"enemy alone", false, false, true},
        {"a non-enemy first blocks", false, true, false},
        {"own character skipped", true, false, true},
    };
    for (const Case& c : cases) {
        BattleGame game;
        const Entity npc = game.Human("Guard", {0, 0, 0}, c.ownFractionEnemy ? Fraction::Enemies : Fraction::GreenGang);
        game.Trigger(npc, 8);
        // At distance 2 it is inside the radius of 8, and it is made before the enemy, so it is
        // the one that decides.
        if (c.bystanderFirst) game.Human("Bystander", {2, 0, 0}, Fraction::Undefined);
        // Made before the enemy on purpose: if range were not tested first, this non-enemy would
        // block every case.
        game.Human("Outside", {20, 0, 0}, Fraction::Undefined); // out of range: skipped
        game.Human("Enemy", {3, 0, 0}, Fraction::Enemies);
        game.Frame();
        EXPECT_EQ(game.Has<BattleModeComp>(npc), c.enters) << c.name;
    }
}

TEST(BattleTriggers, PlayerTriggerIsFoundWhateverItsPlaceInTheFilter) {
    // The enemy is made first, so it comes before the player's own entity.
    BattleGame game;
    game.Human("Enemy", {3, 0, 0}, Fraction::Enemies);
    const Entity player = game.Human("Player", {0, 0, 0}, Fraction::Player);
    game.Add<PlayerComp>(player);
    game.Trigger(player, 8);
    game.Frame();
    EXPECT_TRUE(game.Has<BattleModeComp>(player));
}

// The same component has two ways to last: a trigger leaves alwaysOn false and lets the time run
// out, while the activate event sets alwaysOn and holds the mode until the deactivate event.
TEST(BattleMode, HeldByADrawnWeaponTimedByATrigger) {
    BattleGame game;
    const Entity player = game.Human("Player", {0, 0, 0}, Fraction::Player);
    game.Add<PlayerComp>(player);
    game.Trigger(player, 8);
    const Entity enemy = game.Human("Enemy", {3, 0, 0}, Fraction::Enemies);
    game.Frame();
    ASSERT_TRUE(game.Has<BattleModeComp>(player));
    EXPECT_FALSE(game.Get<BattleModeComp>(player).alwaysOn);
    // Raised while the trigger's timed mode is already running, so this checks the upgrade of an
    // existing component and not a fresh entry.
    game.bus.NewEventSingleton<ActivateBattleModeEvent>();
    game.Frame();
    EXPECT_TRUE(game.Get<BattleModeComp>(player).alwaysOn);
    EXPECT_GE(game.Get<BattleModeComp>(player).timeToReset, BattleModeSystem::kDrawnHold);
    // With the enemy gone the trigger has nothing to renew the mode, so only the hold can keep it.
    game.world->DelEntity(enemy);
    // Ten seconds, far beyond the one second a trigger's mode would last.
    game.Frame(300); // held: it does not run out
    EXPECT_TRUE(game.Has<BattleModeComp>(player));
    game.bus.NewEventSingleton<DeactivateBattleModeEvent>();
    game.Frame();
    EXPECT_FALSE(game.Has<BattleModeComp>(player));
}

// The fighter is made by its member initializer, after the BattleGame base has set up the group
// and before the constructor body adds components to it.
struct RetreatGame : BattleGame {
    Entity fighter = Human("Fighter", {0, 0, 0}, Fraction::Enemies);
    std::vector<Host::SceneObject*> points;

    explicit RetreatGame(int pointCount) {
        // The fighter has no trigger to renew battle mode, so it is held on.
        Add<BattleModeComp>(fighter).alwaysOn = true;
        RetreatToComp& retreat = Add<RetreatToComp>(fighter);
        retreat.distanceThreshold = 0.5f;
        for (int i = 0; i < pointCount; ++i) {
            Host::SceneObject& point = scene.CreateObject("Cover");
            // Points lie along x at 10, 20, 30 and so on, which lets a test name a point by its x
            // alone.
            point.GetTransform().SetPosition({10.0f * static_cast<float>(i + 1), 0, 0});
            retreat.nextPoints.push_back(point.Handle());
            points.push_back(&point);
        }
    }
    // Reloads, runs to the point (moved there by hand) and arrives.
    Host::Vector3 Retreat() {
        // One full retreat, from the start of a reload to arrival. It leaves the fighter with no
        // reload, retreat or agent component, so it can be called again at once.
        Add<GunReloadComp>(fighter).Time = 1;
        Frame();
        EXPECT_TRUE(Has<RetreatingComp>(fighter));
        // Copied now, because the AgentComp is gone after arrival.
        const Host::Vector3 target = Get<AgentComp>(fighter).targetPoint;
        EXPECT_FLOAT_EQ(Get<AgentComp>(fighter).speed, RetreatSystem::kSpeed);
        // Removed before arrival so that the next call can add it afresh; a fighter still
        // reloading would set off again a frame after arriving.
        world->GetPool<GunReloadComp>().Del(fighter);
        // 0.3 short of exact, within the distanceThreshold of 0.5, so arrival cannot depend on
        // hitting the point itself.
        ObjectOf(fighter).GetTransform().SetPosition(target + Host::Vector3(0.3f, 0, 0));
        Frame();
        EXPECT_FALSE(Has<RetreatingComp>(fighter));
        EXPECT_FALSE(Has<AgentComp>(fighter));
        return target;
    }
};

TEST(Retreat, ThreePointsAreVisitedInACycle) {
    RetreatGame game(3);
    std::vector<float> visited;
    // The fourth retreat is one more than there are points and has to wrap round to the first, at
    // x = 10.
    for (int i = 0; i < 4; ++i) visited.push_back(game.Retreat().x);
    EXPECT_EQ(visited, (std::vector<float>{10, 20, 30, 10}));
}

TEST(Retreat, StillReloadingOnArrivalStartsTheNextRetreat) {
    RetreatGame game(2);
    game.Add<GunReloadComp>(game.fighter).Time = 5;
    game.Frame();
    // Placed on the first point with the reload component still there. The next frame only ends
    // the retreat and drops the agent; the frame after that begins the one to x = 20.
    game.ObjectOf(game.fighter).GetTransform().SetPosition({10, 0, 0});
    game.Frame();
    EXPECT_FALSE(game.Has<AgentComp>(game.fighter));
    game.Frame();
    ASSERT_TRUE(game.Has<RetreatingComp>(game.fighter));
    EXPECT_FLOAT_EQ(game.Get<AgentComp>(game.fighter).targetPoint.x, 20);
}

TEST(Retreat, NoPointsNeverRetreatsAndSaysSoOnce) {
    // Made before the game, so errors logged during its setup would be counted too.
    Host::LogCapture log;
    RetreatGame game(0);
    game.Add<GunReloadComp>(game.fighter).Time = 5;
    // The reload lasts through all ten frames, so each is a new occasion to complain, yet one
    // error is allowed in total.
    game.Frame(10);
    EXPECT_FALSE(game.Has<RetreatingComp>(game.fighter));
    EXPECT_FALSE(game.Has<AgentComp>(game.fighter));
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 1);
}

} // namespace
} // namespace Kestrine::Testing
