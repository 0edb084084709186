/*
 * Feeds trigger contacts between damage records and takers to DamageSystem and checks health,
 * armor and the marks and events a hit leaves behind. Each contact names its two sides by their
 * MonoEntity, so the helpers bind every party to a scene object first. Contacts are only queued by
 * the tests and take effect when the frame runs, which means that components added or entities
 * deleted in between still count.
 */
#include "CharacterFixture.h"

#include "characters/damage/DamageComps.h"
#include "characters/damage/DamageSystem.h"
#include "characters/health/HealthComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/events/GameEvents.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/SceneObject.h"

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// The config values are chosen to be recognisable in the results: a regeneration block of 3, an
// impact of 100 and a doubling of damage dealt by NPCs.
class DamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.config.blockHealthRegenTime = 3;
        game.config.bulletImpactForce = 100;
        game.config.playerConfig.levelDatas = {LevelData{.npcDamageMult = 2}};
        game.config.playerConfig.defaultGunConfig.path = "Configs/Guns/Pistol";
        game.Group<DamageSystem>();
    }
    // An entity bound to an object with a made MonoEntity.
    Entity Linked(const char* name, Vector3 at) {
        // The behaviour ties the scene object back to its entity. Touch takes its handles from
        // here, so an entity made without Linked cannot be used in a contact.
        const Entity e = game.Bound(name, at);
        auto& mono = game.ObjectOf(e).AddBehaviour<MonoEntity>();
        mono.Make(*game.world, e);
        return e;
    }
    Entity Taker(Vector3 at, float health = 100) {
        const Entity e = Linked("Taker", at);
        game.Add<HealthComp>(e) = {100, health, false};
        return e;
    }
    // The record is marked as already scaled, so the multiplier of 2 leaves it alone and tests can
    // reckon with the damage they pass in. The dealer is stored packed, which lets the system
    // notice one that has since been deleted.
    Entity Bullet(Entity dealer, float damage, bool removeOnDamage = true) {
        const Entity e = Linked("Bullet", Vector3(0.0f));
        auto& record = game.Add<DamageComp>(e);
        record.damage = damage;
        record.removeOnDamage = removeOnDamage;
        record.dealerEntity = game.world->PackEntity(dealer);
        game.Add<DamageScaledComp>(e);
        return e;
    }
    // The contact lives on an entity of its own, so one bullet can have several in the same frame.
    void Touch(Entity bullet, Entity taker) {
        auto& contact = game.Add<OnTriggerEnterEvent>(game.world->NewEntity());
        contact.SenderMonoEntity = game.ObjectOf(bullet).GetHandle<MonoEntity>();
        contact.ColliderMonoEntity = game.ObjectOf(taker).GetHandle<MonoEntity>();
    }
    // This is the total on the bus, so a test with several hits compares it with a count taken
    // beforehand.
    int Events() { return game.bus.GetFilter<DamageEvent>().GetEntitiesCount(); }
    CharacterGame game;
};

// With 25 damage, armor 10 goes to 10 - 25 = -15 and the missing 15 comes off health, leaving 85.
// Armor 30 keeps 5 and health stays at 100. Without armor health drops to 75.
TEST_F(DamageTest, ArmorTakesTheHitFirst) {
    struct Case {
        float armor; // < 0: none
        float health, armorLeft;
    };
    for (const Case c : {Case{10, 85, -15}, Case{30, 100, 5}, Case{-1, 75, 0}}) {
        const Entity dealer = Linked("Dealer", Vector3(0, 0, -10));
        const Entity taker = Taker(Vector3(0.0f));
        if (c.armor >= 0) game.Add<ArmorComp>(taker) = {c.armor, c.armor};
        const int before = Events();
        Touch(Bullet(dealer, 25), taker);
        game.Frame();
        EXPECT_EQ(game.Get<HealthComp>(taker).health, c.health) << c.armor;
        if (c.armor >= 0) {
            EXPECT_EQ(game.Get<ArmorComp>(taker).value, c.armorLeft) << c.armor;
        }
        // Recorded in full, raised and regeneration paused, even when armor took it all.
        const LastDamageComp& last = game.Get<LastDamageComp>(taker);
        EXPECT_EQ(last.Damage, 25);
        EXPECT_EQ(last.Reason, EDamageReasonType::Weapon);
        // The dealer stands at z = -10 and the taker at the origin, so the unit direction from
        // dealer to taker is +z. The impact below is this direction times the configured 100.
        EXPECT_EQ(last.Direction, Vector3(0, 0, 1));
        Entity recorded = 0;
        EXPECT_TRUE(game.world->Unpack(last.DealerEntity, recorded) && recorded == dealer);
        EXPECT_EQ(Events(), before + 1);
        EXPECT_EQ(game.Get<BlockHealthRegenComp>(taker).Time, 3);
        EXPECT_EQ(game.Get<ImpactComp>(taker).Force, Vector3(0, 0, 100));
        EXPECT_EQ(game.Get<DamageNumberSpawnComp>(taker).Damage, 25);
        // Drops the handled contact, so the next case's frame sees only its own and the event
        // count rises by one.
        game.world->GetPool<OnTriggerEnterEvent>().Clear();
    }
}

TEST_F(DamageTest, HitsThatDoNotCount) {
    const Entity dealer = Linked("Dealer", Vector3(0, 0, -10));
    const Entity seated = Taker(Vector3(0.0f));
    game.Add<InCarComp>(seated);
    Touch(Bullet(dealer, 10), seated);
    Touch(Bullet(dealer, 10), dealer); // no health, and its own bullet
    // Added before the frame runs, so by the time the contact is handled the dealer does have
    // health, and being the bullet's own shooter is what spares it.
    game.Add<HealthComp>(dealer) = {100, 100, false};
    const Entity gone = Linked("Gone", Vector3(0.0f));
    const Entity orphan = Bullet(gone, 10);
    // Deleted after the bullet has packed it, so the reference is set but no longer resolves. That
    // contact is ignored as a whole: no damage, no event and no removal of the bullet.
    game.world->DelEntity(gone);
    const Entity victim = Taker(Vector3(1, 0, 0));
    Touch(orphan, victim);
    game.Frame();
    EXPECT_EQ(game.Get<HealthComp>(seated).health, 100);
    EXPECT_EQ(game.Get<HealthComp>(dealer).health, 100);
    EXPECT_EQ(game.Get<HealthComp>(victim).health, 100);
    EXPECT_FALSE(game.Has<DestroyComp>(orphan)); // the bullet of a vanished shooter survives
    EXPECT_EQ(Events(), 0);
}

// Contacts are listed with the first taker ahead of the second, and the bullet is spent on the
// first. That one loses 10 + 5 and ends at 85; the second meets only the blade and ends at 95.
TEST_F(DamageTest, ABulletTouchingTwoHitsTheFirstOnly) {
    const Entity dealer = Linked("Dealer", Vector3(0, 0, -10));
    const Entity first = Taker(Vector3(0.0f));
    const Entity second = Taker(Vector3(1, 0, 0));
    const Entity bullet = Bullet(dealer, 10);
    Touch(bullet, first);
    Touch(bullet, second);
    const Entity blade = Bullet(dealer, 5, false); // a melee record hits all it touches
    Touch(blade, first);
    Touch(blade, second);
    game.Frame();
    EXPECT_EQ(game.Get<HealthComp>(first).health, 85);
    EXPECT_EQ(game.Get<HealthComp>(second).health, 95);
    EXPECT_TRUE(game.Has<DestroyComp>(bullet));
    EXPECT_FALSE(game.Has<DestroyComp>(blade));
}

TEST_F(DamageTest, ScaledOnceWhenTheDealerResolvesAndThePlayerDrawsTheDefaultGun) {
    const Entity npc = Linked("Npc", Vector3(0, 0, -10));
    const Entity player = Taker(Vector3(0.0f));
    game.Add<PlayerComp>(player);
    game.Add<HpBarComp>(player);
    // Built by hand because Bullet would add the mark that prevents scaling, which is the very
    // step under test.
    auto& record = game.Add<DamageComp>(Linked("Blade", Vector3(0.0f)));
    record.damage = 10;
    record.dealerEntity = game.world->PackEntity(npc);
    // The record just added is the only one in the pool, so the last entry is the blade.
    const Entity blade = game.world->GetPool<DamageComp>().GetEntities().back();
    Touch(blade, player);
    game.Frame();
    // The NPC multiplier turns 10 into 20 and the result is written back into the record, so
    // health falls from 100 to 80.
    EXPECT_EQ(game.Get<DamageComp>(blade).damage, 20);
    EXPECT_EQ(game.Get<HealthComp>(player).health, 80);
    EXPECT_TRUE(game.Has<HpBarUpdateComp>(player));
    EXPECT_EQ(game.Get<SelectGunComp>(player).GunConfig.path, "Configs/Guns/Pistol");
    EXPECT_TRUE(game.bus.HasEventSingleton<HealthChangeEvent>());
    // A further frame must leave the record at 20; scaling it again would give 40.
    game.Frame();
    EXPECT_EQ(game.Get<DamageComp>(blade).damage, 20);
}

TEST_F(DamageTest, NothingWhileDamageIsDisabled) {
    const Entity dealer = Linked("Dealer", Vector3(0, 0, -10));
    const Entity taker = Taker(Vector3(0.0f));
    Touch(Bullet(dealer, 10), taker);
    // The switch sits on an entity unrelated to the hit: its presence anywhere in the world stops
    // the damage.
    game.Add<DisableDamageSystemsComp>(game.world->NewEntity());
    game.Frame();
    EXPECT_EQ(game.Get<HealthComp>(taker).health, 100);
}

} // namespace
