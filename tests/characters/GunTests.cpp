// Equipping guns: the player's rounds per gun kept across switches, fresh
// guns full, refills, a switch waiting while he sits in a car, the battle
// mode a switch asks for, and the firing pauses running out.
#include "CharacterFixture.h"

#include "characters/battle/BattleModeSystem.h"
#include "characters/guns/Gun.h"
#include "characters/guns/GunComps.h"
#include "characters/guns/GunDelaySystem.h"
#include "characters/guns/LoadGunSystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/data/PlayerService.h"
#include "core/events/GameEvents.h"
#include "host/physics/SphereCollider.h"
#include "host/scene/SceneObject.h"

using namespace Kestrine;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// Checks how a gun request turns into a held gun, with its rounds, model, range and battle mode. A
// player asks through SelectGunComp, which Select adds before running a frame; NPC tests add
// LoadGunComp directly. The load system fills GunHolderComp, while the player's rounds per gun are
// kept in the injected service, so they outlast a switch. Battle mode is expected after that same
// single frame. The configs differ in clip, ammo and range so that each check shows which gun is
// held.
const char* kGunA = R"({"title": "A", "gunPrefab": "Templates/A", "gunClipSize": 10, "gunAmmoSize": 30,
                        "attackRadius": 8, "animationType": "OneHandGun"})";
// No gunPrefab, so equipping this gun leaves the holder without a model.
const char* kGunB = R"({"title": "B", "gunClipSize": 6, "gunAmmoSize": 12, "animationType": "TwoHandsGun"})";
// Category None marks empty hands, which is what ends battle mode when they are selected.
const char* kHands = R"({"category": "None", "attackRadius": 12, "animationType": "EmptyHands"})";
// The Gun's bulletSpawnPoint refers to the child by name; the equip test looks for that same
// child.
const char* kModelA = R"({"name": "A", "behaviours": [{"type": "Gun", "fields": {"bulletSpawnPoint": "Muzzle"}}],
                          "children": [{"name": "Muzzle"}]})";

Host::ResourceRef<GunConfig> Ref(const char* path) { return {path}; }

class GunTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.Content({{"Configs/Guns/A.json", kGunA},
                      {"Configs/Guns/B.json", kGunB},
                      {"Configs/Guns/Hands.json", kHands},
                      {"Templates/A.json", kModelA}});
        // This is the gun an empty load request falls back to.
        game.config.defaulNpcGunConfig = Ref("Configs/Guns/B");
        game.Group<LoadGunSystem, BattleModeSystem, GunDelaySystem>(
            [this](Host::Ecs::Systems& systems) { systems.Inject(player); });
        hand = &game.scene.CreateObject("Hand");
    }
    Entity Holder(bool isPlayer) {
        const Entity e = game.Bound(isPlayer ? "Player" : "Npc");
        auto& holder = game.Add<GunHolderComp>(e);
        // All holders share the one hand object, which is enough because the tests check one
        // holder at a time.
        holder.gunParent = hand->Handle();
        // This component is what separates a player's holder from an NPC's; the hand and the
        // GunHolderComp are the same for both.
        if (isPlayer) game.Add<PlayerComp>(e);
        return e;
    }
    // The events of a frame end with it, as the bus's end-of-frame deletion does.
    void Select(Entity e, const char* path) {
        game.bus.DestroyEventSingleton<ActivateBattleModeEvent>();
        game.bus.DestroyEventSingleton<DeactivateBattleModeEvent>();
        game.bus.DestroyEventSingleton<InBattleModeEvent>();
        game.bus.DestroyEventSingleton<OutBattleModeEvent>();
        // The entity must have no request left over when another is added; a served one is removed
        // by the system.
        game.Add<SelectGunComp>(e).GunConfig = Ref(path);
        game.Frame();
    }
    // Returns the live component, so tests can spend rounds by writing through it.
    GunHolderComp& HolderOf(Entity e) { return game.Get<GunHolderComp>(e); }

    CharacterGame game;
    PlayerSaveData save;
    PlayerService player{save};
    Host::SceneObject* hand = nullptr;
};

// Gun A goes from 10/30 to 3/20 by hand. B then comes out at its own full 6/12, and A returns with
// 3/20, not refilled and not carrying over B's numbers.
TEST_F(GunTest, APlayersGunKeepsItsRoundsAcrossASwitchAndANewGunStartsFull) {
    const Entity e = Holder(true);
    Select(e, "Configs/Guns/A");
    EXPECT_EQ(HolderOf(e).inClip, 10);
    EXPECT_EQ(HolderOf(e).inAmmo, 30);
    HolderOf(e).inClip = 3;
    HolderOf(e).inAmmo = 20;

    Select(e, "Configs/Guns/B");
    EXPECT_EQ(HolderOf(e).gunConfigPath.path, "Configs/Guns/B");
    EXPECT_EQ(HolderOf(e).inClip, 6);
    EXPECT_EQ(HolderOf(e).inAmmo, 12);
    EXPECT_FALSE(game.Has<SelectGunComp>(e));

    Select(e, "Configs/Guns/A");
    EXPECT_EQ(HolderOf(e).inClip, 3);
    EXPECT_EQ(HolderOf(e).inAmmo, 20);
    EXPECT_EQ(game.Get<WeaponSelectionAnalyticsComp>(e).Name, "A");
    ASSERT_TRUE(game.bus.HasEventSingleton<GunDataUpdatedEvent>());
    EXPECT_EQ(game.bus.GetEventBodySingleton<GunDataUpdatedEvent>().GunConfig->title, "A");
}

TEST_F(GunTest, EquippingMakesTheModelUnderTheHandAndReplacesTheOldOne) {
    const Entity e = Holder(false);
    game.Add<LoadGunComp>(e).gunConfig = Ref("Configs/Guns/A");
    game.Frame();
    EXPECT_FALSE(game.Has<LoadGunComp>(e));
    const GunHolderComp& holder = HolderOf(e);
    ASSERT_TRUE(holder.gunObject.IsAlive());
    EXPECT_EQ(holder.gunObject.Get()->Parent(), hand);
    ASSERT_TRUE(holder.gun.IsAlive());
    EXPECT_EQ(holder.bulletSpawnPoint.Get(), holder.gunObject.Get()->FindChild("Muzzle"));
    EXPECT_EQ(HeldGun(holder).attackRadius, 8);
    // A copy of the handle, because the holder's own is cleared by the next equip and the old
    // object must still be checked.
    const Host::ObjectHandle first = holder.gunObject;

    // An empty request gives the default NPC gun, which has no model.
    game.Add<LoadGunComp>(e);
    game.Frame();
    EXPECT_EQ(HolderOf(e).gunConfigPath.path, "Configs/Guns/B");
    EXPECT_FALSE(HolderOf(e).gunObject.IsSet());
    EXPECT_FALSE(HolderOf(e).bulletSpawnPoint.IsSet());
    // The old model is destroyed within the frame of the switch, not only detached from the hand.
    EXPECT_FALSE(first.IsAlive());
    EXPECT_FALSE(game.Has<WeaponSelectionAnalyticsComp>(e)); // the player's mark only
}

// HeldGun can be asked even when no config is set: it answers with category None and radius 0.
TEST_F(GunTest, AHolderWithNothingEquippedHoldsNoGun) {
    const Entity e = Holder(false);
    EXPECT_EQ(HeldGun(HolderOf(e)).category, GunCategory::None);
    EXPECT_EQ(HeldGun(HolderOf(e)).attackRadius, 0);
}

TEST_F(GunTest, ADetectingNpcsSphereTakesItsRadiusAtEquip) {
    const Entity e = Holder(false);
    auto& sphere = game.scene.CreateObject("Sphere").AddBehaviour<Host::SphereCollider>();
    HolderOf(e).sphereCollider = HandleOf(sphere);
    // With this flag the sphere takes detectRadius. The empty request equips gun B, whose config
    // gives no attackRadius, so 15 can only come from the holder.
    HolderOf(e).useDetectRadius = true;
    HolderOf(e).detectRadius = 15;
    game.Add<LoadGunComp>(e);
    game.Frame();
    EXPECT_FLOAT_EQ(sphere.Radius(), 15);
}

TEST_F(GunTest, RefillFillsTheHeldGunAndWithRefillAllEveryGunHeldBefore) {
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "RefillAll" : "held gun only");
        // The remembered rounds belong to the service, not to the entity, so deleting the holder
        // at the end of a pass does not forget them.
        player.GunDatas.clear();
        const Entity e = Holder(true);
        Select(e, "Configs/Guns/A");
        HolderOf(e).inClip = 1;
        HolderOf(e).inAmmo = 2;
        // Switching away stores A at 1/2, so A is now a gun held before and B is the held one.
        Select(e, "Configs/Guns/B");
        HolderOf(e).inClip = 0;
        HolderOf(e).inAmmo = 0;
        game.bus.NewEventSingleton<RefillAmmoEvent>().RefillAll = all;
        game.Frame();
        // Removed before the next switch; otherwise its frame could refill A as the newly held gun
        // and hide the difference between the two passes.
        game.bus.DestroyEventSingleton<RefillAmmoEvent>();
        EXPECT_EQ(HolderOf(e).inClip, 6);
        EXPECT_EQ(HolderOf(e).inAmmo, 12);
        Select(e, "Configs/Guns/A");
        // A tells the passes apart: 10/30 when all guns are refilled, still 1/2 when only B was.
        EXPECT_EQ(HolderOf(e).inClip, all ? 10 : 1);
        EXPECT_EQ(HolderOf(e).inAmmo, all ? 30 : 2);
        game.world->DelEntity(e);
    }
}

TEST_F(GunTest, ASwitchWaitsWhileThePlayerSitsInACar) {
    const Entity e = Holder(true);
    game.Add<InCarComp>(e);
    game.Add<SelectGunComp>(e).GunConfig = Ref("Configs/Guns/A");
    // Several frames show that the request is kept, neither served nor dropped, and that the
    // holder stays unset.
    game.Frame(3);
    EXPECT_TRUE(game.Has<SelectGunComp>(e));
    EXPECT_FALSE(HolderOf(e).gunConfigPath.IsSet());
    // Leaving the car is all it takes; the same request is served in the next frame without being
    // made again.
    game.world->GetPool<InCarComp>().Del(e);
    game.Frame();
    EXPECT_FALSE(game.Has<SelectGunComp>(e));
    EXPECT_EQ(HolderOf(e).gunConfigPath.path, "Configs/Guns/A");
}

TEST_F(GunTest, DrawingAWeaponHoldsBattleModeAndEmptyHandsEndIt) {
    const Entity e = Holder(true);
    Select(e, "Configs/Guns/A");
    ASSERT_TRUE(game.Has<BattleModeComp>(e));
    EXPECT_TRUE(game.Get<BattleModeComp>(e).alwaysOn);
    // A lower bound, since only a minimum time of 5 is promised here.
    EXPECT_GE(game.Get<BattleModeComp>(e).timeToReset, 5);
    EXPECT_TRUE(game.bus.HasEventSingleton<InBattleModeEvent>());

    Select(e, "Configs/Guns/Hands");
    EXPECT_FALSE(game.Has<BattleModeComp>(e));
    // Select cleared the battle events before its frame, so this one comes from putting the weapon
    // away.
    EXPECT_TRUE(game.bus.HasEventSingleton<OutBattleModeEvent>());
}

// With frames of 0.02 s, the 0.01 s delay ends in the first. The 0.03 s reload has 0.01 s left
// after it and ends in the second. The entity has no gun holder, so the pauses run on their own
// components alone.
TEST_F(GunTest, APauseShorterThanAFrameEndsInThatFrame) {
    game.delta = 0.02;
    const Entity e = game.world->NewEntity();
    game.Add<GunDelayComp>(e).Time = 0.01f;
    game.Add<GunReloadComp>(e).Time = 0.03f;
    game.Frame();
    EXPECT_FALSE(game.Has<GunDelayComp>(e));
    EXPECT_TRUE(game.Has<GunReloadComp>(e));
    game.Frame();
    EXPECT_FALSE(game.Has<GunReloadComp>(e));
}

} // namespace
