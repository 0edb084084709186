// Aiming and firing: the damage roll and the spread, raising the gun and
// turning its model onto the aimed point, shots draining the clip and
// reloading, running dry, and the no-ammo event living into the next frame.
#include "CharacterFixture.h"

#include "characters/attack/AimSystem.h"
#include "characters/attack/AttackComps.h"
#include "characters/attack/AttackRolls.h"
#include "characters/attack/AttackSystem.h"
#include "characters/damage/DamageComps.h"
#include "characters/guns/GunComps.h"
#include "characters/guns/GunDelaySystem.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/data/PlayerService.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/random/ScriptedRandom.h"
#include "host/random/SeededRandom.h"
#include "host/scene/SceneObject.h"

#include <cmath>
#include <map>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// Both keys have the height 1 and no slope, so every part of the curve from -1 to 1 weighs the
// same.
Host::Curve Flat() { return Host::Curve({{-1, 1, 0, 0}, {1, 1, 0, 0}}); }

TEST(DamageRollTest, AFlatCurveGivesEveryValueOfTheRangeAboutEqually) {
    Host::ScriptedRandom scripted;
    scripted.QueueValues({0.2f, 0.5f, 0.9f, 0.0f, 1.0f});
    // Three values share the draw in thirds: 0.2 falls in the first, 0.5 in the second, 0.9 in the
    // third. The ends 0.0 and 1.0 must stay inside the range, at 10 and 12.
    const int expected[] = {10, 11, 12, 10, 12};
    for (int want : expected) EXPECT_EQ(RollDamage(10, 12, Flat(), scripted), want);

    // A fixed seed makes the counts the same on each run, so the tolerance below cannot fail by
    // chance.
    Host::SeededRandom seeded(7);
    std::map<int, int> counts;
    constexpr int kRolls = 3000;
    for (int i = 0; i < kRolls; ++i) ++counts[RollDamage(10, 12, Flat(), seeded)];
    ASSERT_EQ(counts.size(), 3u);
    // About 1000 rolls for each value, give or take 150.
    for (const auto& [value, count] : counts) EXPECT_NEAR(count, kRolls / 3, kRolls / 20) << value;
}

TEST(DamageRollTest, AReversedRangeGivesTheMaximumAndASingleValueItself) {
    struct Case {
        int min, max, expected;
    };
    // With the range reversed to 12..10 the result is the max argument, 10, although it is the
    // smaller number.
    for (const Case& c : {Case{12, 10, 10}, Case{7, 7, 7}, Case{0, 0, 0}}) {
        Host::ScriptedRandom scripted;
        scripted.QueueValues({0.5f, 0.25f});
        EXPECT_EQ(RollDamage(c.min, c.max, Flat(), scripted), c.expected) << c.min << ".." << c.max;
        // A draw is taken even when the result is already settled, so the range does not shift the
        // random sequence for whatever draws next.
        EXPECT_EQ(scripted.PendingValues(), 1) << "one draw per roll";
    }
}

TEST(SpreadTest, NoSpreadOrNoDirectionDrawnGoesAlongForward) {
    const Vector3 forward = Host::Normalized(Vector3(1, 0.2f, 3));
    struct Case {
        const char* name;
        Host::Vector2 spread;
        std::initializer_list<float> draws; // p, q as [0, 1] draws, then u, v
    };
    // A draw d stands for 2d - 1, so 0.5 gives 0. With p and q both 0 there is no direction to
    // normalise, and dividing by that zero length would give NaN.
    const Case cases[] = {
        {"spread (0, 0)", {0, 0}, {0.9f, 0.1f, 0.3f, 0.7f}},
        {"p = q = 0", {10, 10}, {0.5f, 0.5f, 0.3f, 0.7f}},
    };
    for (const Case& c : cases) {
        Host::ScriptedRandom scripted;
        scripted.QueueValues(c.draws);
        const Vector3 direction = SpreadDirection(forward, 1, c.spread, scripted);
        EXPECT_FALSE(std::isnan(direction.x) || std::isnan(direction.y) || std::isnan(direction.z)) << c.name;
        EXPECT_NEAR(Host::Distance(direction, forward), 0, 1e-6f) << c.name;
    }
    // Full yaw to one side: p = 1, q = 0, u = 0.
    Host::ScriptedRandom scripted;
    scripted.QueueValues({1.0f, 0.5f, 0.0f, 0.5f});
    const Vector3 turned = SpreadDirection(Vector3(0, 0, 1), 1, {10, 4}, scripted);
    // The whole 10 degrees of yaw are expected. The 4 of the other axis leaves no trace, because q
    // is 0.
    EXPECT_NEAR(Host::Distance(turned, Host::AngleAxis(-10, Host::VectorUp()) * Vector3(0, 0, 1)), 0, 1e-5f);
}

// Start() fills in the %d. A gunAmmoSize of 0 stands for unlimited spare rounds, and equal damage
// bounds make each hit exactly 5.
const char* kGun = R"({"rangeWeapon": true, "upTime": 0.3, "downTime": 0.3, "bulletDelay": 0.1, "reloadTime": 0.2,
                       "bulletImpulse": 10, "bulletLifetime": 2, "bulletDamageMin": 5, "bulletDamageMax": 5,
                       "gunClipSize": 10, "gunAmmoSize": %d, "attackRadius": 20, "category": "Light"})";

// Whether a no-ammo event is alive just before and just after the attack, frame by frame.
struct BeforeAttack final : Host::Ecs::IRunSystem {
    void Run(Host::Ecs::Systems& systems) override;
};
struct AfterAttack final : Host::Ecs::IRunSystem {
    void Run(Host::Ecs::Systems& systems) override;
};
// Global because the group creates the two probe systems by type, which leaves the test no object
// to ask. Both get one entry a frame, so the same index means the same frame.
std::vector<bool> gBefore, gAfter;
void BeforeAttack::Run(Host::Ecs::Systems& systems) {
    gBefore.push_back(systems.Get<EventBus>().HasEventSingleton<NoAmmoEvent>());
}
void AfterAttack::Run(Host::Ecs::Systems& systems) {
    gAfter.push_back(systems.Get<EventBus>().HasEventSingleton<NoAmmoEvent>());
}

class AttackTest : public ::testing::Test {
protected:
    // Must run before Holder(), which loads the gun configuration provided here.
    void Start(int ammoSize) {
        char text[512];
        std::snprintf(text, sizeof(text), kGun, ammoSize);
        game.Content({{"Configs/Guns/Gun.json", text}});
        // No content is provided for this path: the tests only compare it with the one in
        // SelectGunComp.
        game.config.playerConfig.defaultGunConfig.path = "Configs/Guns/Default";
        game.config.gunDamageDistribution = Flat();
        gBefore.clear();
        gAfter.clear();
        // The order matters. The probes enclose AttackSystem alone, GunDelaySystem counts a new
        // pause down in the very frame of the shot, and AttackComp is cleaned last, so a test
        // looking after the frame has to recognise an attack by its GunDelayComp.
        game.Group<AimSystem, BeforeAttack, AttackSystem, AfterAttack, Host::Ecs::Cleaner<CanAttackComp>,
                   GunDelaySystem, Host::Ecs::Cleaner<AttackComp>>(
            [this](Host::Ecs::Systems& systems) { systems.Inject(player); });
    }
    // A holder in battle mode with a chosen target 10 m north.
    Entity Holder(bool isPlayer, int inClip, int inAmmo) {
        const Entity e = game.Bound("Holder");
        auto& holder = game.Add<GunHolderComp>(e);
        holder.gunConfigPath.path = "Configs/Guns/Gun";
        holder.gunConfig = game.resources->LoadConfig<GunConfig>("Configs/Guns/Gun");
        holder.inClip = inClip;
        holder.inAmmo = inAmmo;
        game.Add<BattleModeComp>(e).alwaysOn = true;
        if (isPlayer) game.Add<PlayerComp>(e);
        target = game.Bound("Target", Vector3(0, 0, 10));
        // Raises the aimed point above the target's origin, to (0, 1.5, 10).
        game.Add<AttackableComp>(target).attackOffset = Vector3(0, 1.5f, 0);
        auto& list = game.Add<AttackTargetsComp>(e);
        list.Targets = {game.world->PackEntity(target)};
        list.Entity = list.Targets[0];
        list.HasTarget = true;
        return e;
    }
    // Bullets pile up, since the group has no system to end them when their lifetime runs out. The
    // count is therefore the number of shots since Start().
    int Bullets() { return game.Count<DamageComp>(); }

    CharacterGame game;
    PlayerSaveData save;
    // Built on save, so save has to be declared before it.
    PlayerService player{save};
    Entity target = 0;
};

TEST_F(AttackTest, TheGunRisesOverUpTimeTurnsOntoTheAimedPointAndFallsWithoutATarget) {
    Start(0);
    const Entity e = Holder(false, 10, 0);
    Host::SceneObject& model = game.scene.CreateObject("Model", &game.ObjectOf(e));
    model.GetTransform().SetLocalPosition(Vector3(0.3f, 1.2f, 0.2f));
    game.Get<GunHolderComp>(e).gunObject = model.Handle();

    game.Frame(8); // 8 of the 9 frames of upTime
    EXPECT_LT(game.Get<GunStateComp>(e).Value, 1);
    EXPECT_EQ(Bullets(), 0);
    // One frame more than the 9 that 0.3 s takes at 30 frames a second, which leaves room for
    // rounding in the summed time.
    game.Frame(2);
    EXPECT_FLOAT_EQ(game.Get<GunStateComp>(e).Value, 1);
    EXPECT_GE(Bullets(), 1);
    // After the look and the local turn, -right points at the aimed point.
    const Vector3 aimed = Vector3(0, 1.5f, 10) - model.GetTransform().Position();
    EXPECT_NEAR(Host::Distance(-model.GetTransform().Right(), Host::Normalized(aimed)), 0, 1e-4f);

    game.Get<AttackTargetsComp>(e).HasTarget = false;
    game.Frame();
    // One frame lowers the gun by (1/30) / 0.3, from 1 to about 0.889.
    EXPECT_NEAR(game.Get<GunStateComp>(e).Value, 1 - game.delta / 0.3, 1e-4);
    // The model's own turn is dropped at once, while the raised value only sinks step by step.
    EXPECT_NEAR(Host::Distance(model.GetTransform().LocalRotation() * Vector3(1, 0, 0), Vector3(1, 0, 0)), 0, 1e-6f);
}

TEST_F(AttackTest, AShotLaunchesABulletFromTheMuzzle) {
    Start(0);
    const Entity e = Holder(true, 10, 0);
    game.Frame(10);
    ASSERT_GE(Bullets(), 1);
    for (Entity b : game.world->GetPool<DamageComp>().GetEntities()) {
        const DamageComp& damage = game.Get<DamageComp>(b);
        EXPECT_EQ(damage.damage, 5);
        EXPECT_TRUE(damage.removeOnDamage);
        EXPECT_EQ(damage.gunConfig.path, "Configs/Guns/Gun");
        EXPECT_EQ(damage.dealerEntity, game.world->PackEntity(e));
        EXPECT_EQ(game.Get<AddForceComp>(b).Mode, Host::ForceMode::Impulse);
        EXPECT_NEAR(Host::Magnitude(game.Get<AddForceComp>(b).Force), 10, 1e-3f);
        EXPECT_FLOAT_EQ(game.Get<LifetimeComp>(b).lifetime, 2);
    }
    EXPECT_EQ(game.Get<GunHolderComp>(e).inClip, 10 - Bullets());
    // The player's rounds are kept twice, in the holder and in the service's gun data, and a shot
    // has to lower both.
    EXPECT_EQ(player.GunDatas.begin()->second.inClip, 10 - Bullets());
}

TEST_F(AttackTest, UnlimitedSpareRoundsReloadAFullClipForEver) {
    Start(0);
    const Entity e = Holder(true, 10, 0);
    game.Frame(150); // 5 s: shots every 0.1 s, a 0.2 s reload after every tenth
    EXPECT_GT(Bullets(), 30);
    EXPECT_FALSE(game.Has<SelectGunComp>(e));
    // Spare rounds are still subtracted when unlimited, so the count runs below zero. At ten a
    // refill, passing -20 takes three reloads.
    EXPECT_LT(game.Get<GunHolderComp>(e).inAmmo, -20);
    for (bool seen : gAfter) EXPECT_FALSE(seen);
}

TEST_F(AttackTest, TheLastRoundsRunDryIntoTheDefaultGunWithTheEventLivingIntoTheNextFrame) {
    Start(20);
    const Entity e = Holder(true, 1, 4);
    game.Frame(60);
    // The 1 round in the clip and the 4 spare ones. The reload takes what is left, though the clip
    // has room for 10.
    EXPECT_EQ(Bullets(), 5);
    ASSERT_TRUE(game.Has<SelectGunComp>(e));
    EXPECT_EQ(game.Get<SelectGunComp>(e).GunConfig.path, "Configs/Guns/Default");
    const GunHolderComp& holder = game.Get<GunHolderComp>(e);
    EXPECT_EQ(holder.inClip, 0);
    EXPECT_EQ(holder.inAmmo, 0);
    // Frame k raised it after the attack; frame k+1 still had it before.
    size_t k = 0;
    while (k < gAfter.size() && !gAfter[k]) ++k;
    // Guards the indexing below, and also fails if the event never came, since k would then equal
    // the size.
    ASSERT_LT(k + 1, gBefore.size());
    EXPECT_FALSE(gBefore[k]);
    EXPECT_TRUE(gBefore[k + 1]);
    // AttackSystem is the only system between the two probes, so it is what removes the event.
    // Systems placed before it get exactly one frame to see it.
    EXPECT_FALSE(gAfter[k + 1]);
}

TEST_F(AttackTest, ADryNpcGoesOnAttackingWithoutBullets) {
    Start(5);
    const Entity e = Holder(false, 0, 0);
    game.Frame(9);
    bool attacked = false;
    for (int i = 0; i < 30; ++i) {
        game.Frame();
        // Looked at after each frame because the pause of 0.1 s lasts only about three frames and
        // could be over by the end of the loop.
        attacked = attacked || game.Has<GunDelayComp>(e);
    }
    EXPECT_TRUE(attacked);
    EXPECT_EQ(Bullets(), 0);
    EXPECT_FALSE(game.Has<SelectGunComp>(e));
    EXPECT_FALSE(game.Has<GunReloadComp>(e));
}

TEST_F(AttackTest, TheWeaponSpeedDividesThePauseAndAnUnusableOneCountsAsOne) {
    Start(0);
    struct Case {
        float speed, pause;
    };
    // A speed of 2 halves the pause of 0.1 s. Dividing by 0 or NaN would give no usable time, -2 a
    // negative one and infinity none at all, so these count as 1.
    for (const Case& c :
         {Case{2, 0.05f}, Case{0, 0.1f}, Case{-2, 0.1f}, Case{std::nanf(""), 0.1f}, Case{INFINITY, 0.1f}}) {
        player.playerWeaponSpeedMult = c.speed;
        // Not a player, yet the multiplier held by the player service applies to this holder's
        // pause too.
        const Entity e = Holder(false, 10, 0);
        for (int i = 0; i < 20 && !game.Has<GunDelayComp>(e); ++i) game.Frame();
        ASSERT_TRUE(game.Has<GunDelayComp>(e)) << c.speed;
        // Counted down once in the frame of the shot.
        EXPECT_NEAR(game.Get<GunDelayComp>(e).Time + game.delta, c.pause, 1e-4) << c.speed;
        // Otherwise the earlier holders would go on firing beside the next case's.
        game.world->DelEntity(e);
    }
}

} // namespace
