/*
 * Drives DamageAgroSystem through whole frames and checks what a damage event does to its taker:
 * forced panic, hostility towards the dealer's side, or nothing. The helpers create members of a
 * side, put a DamageEvent on the bus and step the game, and the outcome is read back from the
 * components left on the entities. Random draws come from a scripted queue, so a test that expects
 * a draw has to queue it before the frame.
 */
#include "CharacterFixture.h"

#include "characters/damage/DamageAgroSystem.h"
#include "characters/damage/DamageComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/events/GameEvents.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/random/ScriptedRandom.h"

using namespace Kestrine;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// One player and a short agro timer are shared by the tests; other members are created by each
// test, so only the sides it names are present.
class DamageAgroTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.config.resetAgroTime = 0.1f;
        // This is the base chance of a panic when the player hits an armed member, before stamina
        // is taken off.
        game.config.playerConfig.levelDatas = {LevelData{.stunProbability = 0.5f}};
        // The system draws from this same object, so values queued after SetUp still reach it.
        game.Group<DamageAgroSystem>([&](Host::Ecs::Systems& group) { group.Inject<Host::IRandom>(random); });
        player = Member(Fraction::Player, true);
        game.Add<PlayerComp>(player);
    }
    // An armed member starts with an empty set of fractions to attack, so it is hostile to nobody
    // until the system adds a side. An unarmed one gets no GunHolderComp at all.
    Entity Member(Fraction side, bool armed, float stamina = 0) {
        const Entity e = game.world->NewEntity();
        game.Add<FractionComp>(e).fraction = side;
        game.Add<HumanComp>(e).stamina = stamina;
        if (armed) game.Add<GunHolderComp>(e).autoAttackFractions.emplace();
        return e;
    }
    void Hit(Entity dealer, Entity taker) {
        auto& event = game.bus.NewEvent<DamageEvent>();
        event.dealerId = dealer;
        event.takerId = taker;
        event.damage = 10;
    }
    // Reads GunHolderComp, so ask it about armed members only. An unset collection counts as not
    // hostile.
    bool Hostile(Entity e, Fraction f) {
        const auto& set = game.Get<GunHolderComp>(e).autoAttackFractions;
        return set && Contains(*set, f);
    }
    // The events are removed after the step; otherwise the same hit would still be on the bus in
    // the next frame and could ask for another draw.
    void Frame() {
        game.Frame();
        game.bus.DestroyEvents<DamageEvent>();
    }
    Host::ScriptedRandom random;
    CharacterGame game;
    Entity player = 0;
};

// The queued 0 is there to be left over: a pending count of 1 shows that a hit within one side is
// dropped before the random draw.
TEST_F(DamageAgroTest, SameSideNeitherPanicsNorTurns) {
    const Entity a = Member(Fraction::GreenGang, true);
    const Entity b = Member(Fraction::GreenGang, true);
    random.QueueValues({0.0f});
    Hit(a, b);
    Frame();
    EXPECT_FALSE(game.Has<AddPanicComp>(b));
    EXPECT_FALSE(game.Has<ResetAgroComp>(b));
    EXPECT_EQ(random.PendingValues(), 1); // nothing drawn
}

// Both victims have stamina 0.5 against a stun probability of 0.5, so their chance of panic is 0.
// The green gang rallies, so its armed mate turns too; the black gang does not, so only the victim
// turns.
TEST_F(DamageAgroTest, ARallyingGangTurnsAsOneAndTheVictimChasesThePlayer) {
    const Entity shot = Member(Fraction::GreenGang, true, 0.5f); // stamina covers the stun chance
    const Entity mate = Member(Fraction::GreenGang, true);
    const Entity unarmedMate = Member(Fraction::GreenGang, false);
    const Entity loner = Member(Fraction::BlackGang, true, 0.5f);
    const Entity lonerMate = Member(Fraction::BlackGang, true);
    // One draw for each hit. Panic needs a draw below the chance, and 0 is not below 0, so both
    // victims turn hostile.
    random.QueueValues({0.0f, 0.0f});
    Hit(player, shot);
    Hit(player, loner);
    Frame();
    EXPECT_TRUE(Hostile(shot, Fraction::Player));
    EXPECT_TRUE(Hostile(mate, Fraction::Player));
    EXPECT_TRUE(game.Has<ResetAgroComp>(mate));
    EXPECT_FALSE(game.Has<ResetAgroComp>(unarmedMate));
    EXPECT_TRUE(Hostile(loner, Fraction::Player));
    EXPECT_FALSE(Hostile(lonerMate, Fraction::Player));
    for (Entity victim : {shot, loner}) {
        ASSERT_TRUE(game.Has<AgentFollowComp>(victim));
        Entity followed = 0;
        EXPECT_TRUE(game.world->Unpack(game.Get<AgentFollowComp>(victim).FollowEntity, followed));
        EXPECT_EQ(followed, player);
        EXPECT_EQ(game.Get<AgentFollowComp>(victim).FollowDistance, 15);
        EXPECT_EQ(game.Get<FollowTimerComp>(victim).Time, 3);
    }
    // Hostility spreads to the mate, but the chase belongs to the one that was hit.
    EXPECT_FALSE(game.Has<AgentFollowComp>(mate));
    // The hostility wears off, the permanent one stays.
    game.Get<GunHolderComp>(mate).alwaysAttackSet = {Fraction::Player};
    // Three more frames outlast the 0.1 reset time. The mate stays hostile because its permanent
    // set survives the reset, while the victim has no such set.
    Frame();
    Frame();
    Frame();
    EXPECT_FALSE(game.Has<ResetAgroComp>(shot));
    EXPECT_FALSE(Hostile(shot, Fraction::Player));
    EXPECT_TRUE(Hostile(mate, Fraction::Player));
}

TEST_F(DamageAgroTest, TheChanceDecidesBetweenPanicAndHostility) {
    struct Case {
        bool byPlayer, armed;
        float stamina, draw;
        bool panics;
    };
    // Unarmed: chance 1, so only a draw of exactly 1 turns it. The player's
    // hit: 0.5 stun less the stamina. An NPC's hit on an armed one: 0.
    for (const Case c :
         {Case{false, false, 0, 0.99f, true}, Case{false, false, 0, 1.0f, false}, Case{true, true, 0.2f, 0.29f, true},
          Case{true, true, 0.2f, 0.31f, false}, Case{false, true, 0, 0.0f, false}}) {
        // Each case uses a fresh taker, so marks from an earlier case cannot satisfy this one. For
        // the player's hit the chance is 0.5 - 0.2 = 0.3, which the draws 0.29 and 0.31 straddle.
        const Entity dealer = c.byPlayer ? player : Member(Fraction::Enemies, true);
        const Entity taker = Member(Fraction::Undefined, c.armed, c.stamina);
        random.QueueValues({c.draw});
        Hit(dealer, taker);
        Frame();
        EXPECT_EQ(game.Has<AddPanicComp>(taker), c.panics) << c.draw;
        // Exactly one of the two marks is expected. A victim that does not panic gets
        // ResetAgroComp even when unarmed, unlike an unarmed mate, which is passed over.
        EXPECT_EQ(game.Has<ResetAgroComp>(taker), !c.panics) << c.draw;
        if (c.panics) {
            EXPECT_TRUE(game.Get<AddPanicComp>(taker).Forced);
            EXPECT_TRUE(game.Get<AddPanicComp>(taker).ForceRunAway);
        }
    }
}

// The draw of 0.9 is above the 0.5 chance, so the follower turns hostile, yet the existing follow
// target is not replaced and no follow timer is started.
TEST_F(DamageAgroTest, AFollowerKeepsItsTarget) {
    const Entity leader = Member(Fraction::Undefined, false);
    const Entity follower = Member(Fraction::BlackGang, true);
    game.Add<AgentFollowComp>(follower).FollowEntity = game.world->PackEntity(leader);
    random.QueueValues({0.9f});
    Hit(player, follower);
    Frame();
    Entity followed = 0;
    EXPECT_TRUE(game.world->Unpack(game.Get<AgentFollowComp>(follower).FollowEntity, followed));
    EXPECT_EQ(followed, leader);
    EXPECT_FALSE(game.Has<FollowTimerComp>(follower));
    EXPECT_TRUE(Hostile(follower, Fraction::Player));
}

// Walks the enum's name table instead of a fixed list, so a new fraction that rallies fails here
// until it is added below. The expected order is the table's order.
TEST(DamageAgro, RallyingSides) {
    std::vector<Fraction> rallying;
    for (const auto& entry : Host::EnumNames<Fraction>::Values)
        if (DamageAgroSystem::Rallies(entry.value)) rallying.push_back(entry.value);
    EXPECT_EQ(rallying, (std::vector<Fraction>{Fraction::GreenGang, Fraction::OrangeGang, Fraction::PurpleGang,
                                               Fraction::Police}));
}

} // namespace
