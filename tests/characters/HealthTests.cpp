/*
 * Runs the health, regeneration, armour and health bar systems on hand-made characters and checks
 * the components, events and scene objects they leave behind. A test registers the system it needs
 * with Group, builds its entities, steps the game with Frame and only then reads the results. A
 * frame lasts 1/30 s, and the expected numbers for timed effects follow from that. State passes
 * between test and system through components, so a leftover or missing component is often the
 * result being checked.
 */
#include "CharacterFixture.h"

#include "characters/damage/DamageComps.h"
#include "characters/death/DeathComps.h"
#include "characters/health/ArmorSystem.h"
#include "characters/health/HealthComps.h"
#include "characters/health/HealthRegenSystem.h"
#include "characters/health/HealthSystem.h"
#include "characters/health/HpBarSystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"

#include <cmath>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

class HealthTest : public ::testing::Test {
protected:
    // The three values differ from each other, so a wrong setting reaching the ragdoll time, the
    // push or the layer shows up in the assertions.
    void SetUp() override {
        game.config.deadSleepTime = 3;
        game.config.deadImpulse = 7;
        game.config.deadLayer = 13;
    }
    // HealthScaledComp is added up front so that level scaling leaves the given health alone.
    // Tests about scaling build their entities by hand without it.
    Entity Character(float health, float maxHealth = 100) {
        const Entity e = game.Bound("Character");
        game.Add<HumanComp>(e);
        auto& h = game.Add<HealthComp>(e);
        h.health = health;
        h.maxHealth = maxHealth;
        game.Add<HealthScaledComp>(e);
        return e;
    }
    CharacterGame game;
};

// Covers both sides of the death limit in one frame: health 0 and below dies, health 1 lives. The
// immortal character at -5 is lifted back to 1 instead of dying.
TEST_F(HealthTest, DeathCheck) {
    game.Group<HealthSystem>();
    const Entity immortal = Character(-5);
    game.Get<HealthComp>(immortal).immortal = true;
    const Entity player = Character(0);
    game.Add<PlayerComp>(player);
    const Entity npc = Character(-1);
    // The collider link sits on a child and goes to the dead layer.
    Host::SceneObject& capsule = game.scene.CreateObject("Capsule");
    capsule.SetParent(&game.ObjectOf(npc));
    capsule.AddBehaviour<ColliderMonoEntity>();
    const Entity hit = Character(-1);
    game.Add<LastDamageComp>(hit).Direction = Vector3(1, 0, 0);
    const Entity renewed = Character(0);
    // This ragdoll request is already under way with 0.5 s left, so the frame must extend it to 3
    // s without replacing its direction.
    auto& running = game.Add<ActiveRagDollComp>(renewed);
    running.Time = 0.5f;
    running.Direction = Vector3(0, 0, 1);
    const Entity alive = Character(1);
    game.Frame();

    EXPECT_EQ(game.Get<HealthComp>(immortal).health, 1);
    EXPECT_FALSE(game.Has<DieComp>(immortal));
    EXPECT_FALSE(game.Has<ActiveRagDollComp>(immortal));
    EXPECT_FALSE(game.Has<DieComp>(alive));

    // The player lies down for 3600 s instead of the configured 3, and the ragdoll and the sleep
    // must agree on the time.
    EXPECT_EQ(game.Get<ActiveRagDollComp>(player).Time, 3600);
    EXPECT_EQ(game.Get<SleepComp>(player).Time, 3600);
    EXPECT_TRUE(game.Has<DieComp>(player));
    // An ASSERT, because the next line reads the event body and needs the event to exist.
    ASSERT_TRUE(game.bus.HasEventSingleton<GameOverEvent>());
    EXPECT_TRUE(game.bus.GetEventBodySingleton<GameOverEvent>().Wasted);

    // No last hit: down its own up vector, no push.
    EXPECT_EQ(game.Get<ActiveRagDollComp>(npc).Time, 3);
    EXPECT_EQ(game.Get<ActiveRagDollComp>(npc).Direction, Vector3(0, -1, 0));
    EXPECT_EQ(game.Get<ActiveRagDollComp>(npc).Impulse, 0);
    EXPECT_EQ(game.Get<SleepComp>(npc).Time, 3);
    EXPECT_EQ(capsule.Layer(), 13);
    EXPECT_EQ(game.Get<ActiveRagDollComp>(hit).Direction, Vector3(1, 0, 0));
    // The push of 7 is applied only where a last hit gives it a direction; the npc without one
    // gets 0.
    EXPECT_EQ(game.Get<ActiveRagDollComp>(hit).Impulse, 7);
    // A running request only gets the new time.
    EXPECT_EQ(game.Get<ActiveRagDollComp>(renewed).Time, 3);
    EXPECT_EQ(game.Get<ActiveRagDollComp>(renewed).Direction, Vector3(0, 0, 1));

    // GetEventBodies sets this pointer before the loop body runs, so it must not be used ahead of
    // that call.
    Host::Ecs::Pool<KilledEvent>* killed = nullptr;
    std::vector<Entity> names;
    for (Entity k : game.bus.GetEventBodies(killed)) names.push_back(killed->Get(k).EntityId);
    // The order is that of creation. The player is absent, as that death is announced by
    // GameOverEvent.
    EXPECT_EQ(names, (std::vector<Entity>{npc, hit, renewed}));
}

// A single DisableDamageSystemsComp on an unrelated entity holds for the whole world. With it the
// character at 0 health stays undead, and the fresh one keeps 50 instead of going to 50 * 2 = 100.
TEST_F(HealthTest, DisabledDamageNeitherKillsNorScales) {
    game.config.playerConfig.levelDatas = {LevelData{.npcHpMult = 2}};
    game.Group<HealthSystem>();
    const Entity dying = Character(0);
    const Entity fresh = game.Bound("New");
    game.Add<HumanComp>(fresh);
    game.Add<HealthComp>(fresh) = {50, 50, false};
    game.Add<DisableDamageSystemsComp>(game.world->NewEntity());
    game.Frame(2);
    EXPECT_FALSE(game.Has<DieComp>(dying));
    EXPECT_EQ(game.Get<HealthComp>(fresh).maxHealth, 50);
    EXPECT_FALSE(game.Has<HealthScaledComp>(fresh));
}

// Three frames show that scaling happens once: 100 * 1.5 = 150, where a repeat each frame would
// reach 337.5. The player is exempt and stays at 100.
TEST_F(HealthTest, ScalingByLevelOnceClampedAndNeutralWhenTableEmpty) {
    struct Case {
        std::vector<LevelData> table;
        float expected;
    };
    // The saved level is 0 without a player service: the first entry, or 1
    // for an empty table (not a zero that kills everyone).
    for (const Case& c : {Case{{LevelData{.npcHpMult = 1.5f}, LevelData{.npcHpMult = 3}}, 150}, Case{{}, 100}}) {
        // Each case needs its own game, since the table has to be in place before the system runs
        // and the fixture's game would carry state over.
        CharacterGame local;
        local.config.playerConfig.levelDatas = c.table;
        local.Group<HealthSystem>();
        const Entity npc = local.Bound("Npc");
        local.Add<HumanComp>(npc);
        local.Add<HealthComp>(npc) = {100, 100, false};
        const Entity player = local.Bound("Player");
        local.Add<HumanComp>(player);
        local.Add<PlayerComp>(player);
        local.Add<HealthComp>(player) = {100, 100, false};
        local.Frame(3);
        EXPECT_EQ(local.Get<HealthComp>(npc).maxHealth, c.expected);
        EXPECT_EQ(local.Get<HealthComp>(npc).health, c.expected);
        EXPECT_EQ(local.Get<HealthComp>(player).maxHealth, 100);
    }
    // Reads the table directly: level 7 is past the end of two entries and takes the last one,
    // while an empty table yields a neutral multiplier of 1.
    LevelTable table("test");
    PlayerConfig config;
    config.levelDatas = {LevelData{.npcHpMult = 1.5f}, LevelData{.npcHpMult = 3, .stunProbability = 0.25f}};
    EXPECT_EQ(table.At(config, 7).npcHpMult, 3);
    EXPECT_EQ(table.At(config, 7).stunProbability, 0.25f);
    EXPECT_EQ(LevelTable("test").At(PlayerConfig{}, 0).npcDamageMult, 1);
}

// The first character goes 95, 98, then 101 capped to 100, which also clears its regenerating
// flag. The blocked one loses 1/30 s of its 0.05 s block per frame, so the block is gone after two
// frames and the third heals 50 to 53.
TEST_F(HealthTest, RegenerationStopsAtMaximumAndWaitsOutItsBlock) {
    game.Group<HealthRegenSystem>();
    const Entity e = Character(95);
    game.Add<PlayerComp>(e);
    game.Add<HealthRegenComp>(e).healthPerSecond = 90; // 3 a frame
    const Entity blocked = Character(50);
    game.Add<HealthRegenComp>(blocked).healthPerSecond = 90;
    game.Add<BlockHealthRegenComp>(blocked).Time = 0.05f;
    game.Frame();
    EXPECT_FLOAT_EQ(game.Get<HealthComp>(e).health, 98);
    EXPECT_TRUE(game.Get<HealthRegenComp>(e).regenerating);
    EXPECT_TRUE(game.bus.HasEventSingleton<HealthChangeEvent>());
    game.Frame();
    EXPECT_EQ(game.Get<HealthComp>(e).health, 100);
    EXPECT_FALSE(game.Get<HealthRegenComp>(e).regenerating);
    // Blocked two frames (0.05 s), regenerating from the third on.
    EXPECT_EQ(game.Get<HealthComp>(blocked).health, 50);
    EXPECT_FALSE(game.Has<BlockHealthRegenComp>(blocked));
    game.Frame();
    EXPECT_FLOAT_EQ(game.Get<HealthComp>(blocked).health, 53);
}

TEST_F(HealthTest, SupplyHealsOneTickAFrameUpToMaximum) {
    game.Group<HealthRegenSystem>();
    const Entity e = Character(90);
    // A tick of 0.01 s would fit about three times into a frame, yet only one heal of 4 is given
    // per frame. The 0.2 s run out after six frames, so the seven run here are enough to remove
    // the component.
    game.Add<HealthRestoreComp>(e) = {.Time = 0.2f, .TickTime = 0.01f, .HealPerTick = 4};
    game.Frame(3);
    EXPECT_EQ(game.Get<HealthComp>(e).health, 100); // 94, 98, then capped
    game.Frame(4);
    EXPECT_FALSE(game.Has<HealthRestoreComp>(e));
}

// Three frames make 0.1 s, just over the 0.09 s tick, so armour grows by 10 on frames 3, 6 and 9.
// The request's 0.29 s are also over by frame 9, at 0.3 s.
TEST_F(HealthTest, ArmorSupplyTicksTenTwentyThirtyAndSpentArmorGoes) {
    game.Group<ArmorSystem>();
    const Entity e = Character(100);
    game.Add<AddArmorPerTimeComp>(e) = {.Time = 0.29f, .TickTime = 0.09f, .ArmorPerTick = 10};
    std::vector<float> seen;
    for (int frame = 1; frame <= 9; ++frame) {
        game.Frame();
        if (frame % 3 != 0) continue;
        ASSERT_TRUE(game.Has<ArmorComp>(e)) << frame;
        seen.push_back(game.Get<ArmorComp>(e).maxValue);
        // Nothing does damage here, so the current value must rise together with the maximum.
        EXPECT_EQ(game.Get<ArmorComp>(e).value, game.Get<ArmorComp>(e).maxValue);
    }
    EXPECT_EQ(seen, (std::vector<float>{10, 20, 30}));
    EXPECT_FALSE(game.Has<AddArmorPerTimeComp>(e));
    // Armour at zero is removed as a component, so other code can test for its presence alone.
    game.Get<ArmorComp>(e).value = 0;
    game.Frame();
    EXPECT_FALSE(game.Has<ArmorComp>(e));
}

class HpBarTest : public HealthTest {
protected:
    // Builds a character at 50 of 100 health, hence the bar progress of 0.5 expected later. The
    // bar starts inactive so that seeing it active proves the system switched it on. Without a
    // canvas group the link's handle stays unset, which is the case where no fade is possible.
    Entity WithBar(bool canvasGroup) {
        const Entity e = Character(50);
        Host::SceneObject& bar = game.scene.CreateObject("Bar");
        bar.SetActive(false);
        auto& link = game.Add<HpBarComp>(e);
        link.go = bar.Handle();
        bar.AddBehaviour<BurnBar>();
        link.burnBar = bar.GetHandle<BurnBar>();
        if (canvasGroup) {
            bar.AddBehaviour<Host::CanvasGroup>();
            link.canvasGroup = bar.GetHandle<Host::CanvasGroup>();
        }
        link.showTime = 0.1f;
        return e;
    }
};

TEST_F(HpBarTest, ShowsFadesAndAHitMidFadeKeepsTheFadeReached) {
    game.Group<HpBarSystem>();
    const Entity e = WithBar(true);
    game.Add<HpBarUpdateComp>(e);
    game.Frame();
    Host::SceneObject& bar = *game.Get<HpBarComp>(e).go;
    EXPECT_TRUE(bar.ActiveSelf());
    EXPECT_FLOAT_EQ(game.Get<HpBarComp>(e).burnBar->Progress(), 0.5f);
    game.Frame(6); // shown 0.1 s, then fading
    // Seven frames are about 0.23 s, well past the 0.1 s show time, so the fade has begun and
    // HideTime is above zero.
    const float reached = game.Get<HpBarUpdateComp>(e).HideTime;
    EXPECT_GT(reached, 0);
    game.Get<HpBarUpdateComp>(e).ShowTime = 0; // a hit refreshes the bar
    game.Frame();
    EXPECT_EQ(game.Get<HpBarComp>(e).canvasGroup->alpha, 1);
    // The refreshed bar is fully opaque again, but its fade time is kept, so the fade later goes
    // on from there instead of starting over.
    EXPECT_EQ(game.Get<HpBarUpdateComp>(e).HideTime, reached);
    // Two seconds cover the new show time and the rest of the fade.
    game.Frame(60);
    EXPECT_FALSE(game.Has<HpBarUpdateComp>(e));
    EXPECT_FALSE(bar.ActiveSelf());
}

// With nothing to fade, a bar told to hide loses its update component in the same frame. A dead
// character's bar is only told to hide, and its component is still there after the frame.
TEST_F(HpBarTest, WithoutCanvasGroupEndsAtOnceAndDeadBarsHide) {
    game.Group<HpBarSystem>();
    const Entity plain = WithBar(false);
    game.Add<HpBarUpdateComp>(plain).Hide = true;
    const Entity dead = WithBar(true);
    game.Add<HpBarUpdateComp>(dead);
    game.Add<DeadComp>(dead);
    game.Frame();
    EXPECT_FALSE(game.Has<HpBarUpdateComp>(plain));
    EXPECT_TRUE(game.Get<HpBarUpdateComp>(dead).Hide);
}

// Zero and negative maximums both give 0, which keeps a division by zero or a negative fill out of
// the bar.
TEST(HpBar, FractionOfAZeroMaximumIsZero) {
    EXPECT_EQ(HpBarSystem::Fraction(10, 0), 0);
    EXPECT_EQ(HpBarSystem::Fraction(10, -5), 0);
    EXPECT_EQ(HpBarSystem::Fraction(25, 100), 0.25f);
}

} // namespace
