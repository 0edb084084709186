/*
 * Checks which analytics marks on entities are turned into counts and events, and when the marks
 * are taken off. The fixture runs the collection system in a live world, with a real tracker
 * writing to a scripted kit. Tests put damage, death, theft and similar components on entities,
 * run a frame, then read the results from the events the kit received. Counters become visible
 * only when the quest is failed, so a test reads them last.
 */
#include "services/analytics/AnalyticsCollectionSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/PlayerComp.h"
#include "core/data/PlayerDataProvider.h"
#include "host/ecs/World.h"
#include "host/kit/ScriptedOmbrix.h"
#include "host/prefs/Prefs.h"
#include "host/scene/SceneObject.h"
#include "services/AnalyticsPlayerData.h"
#include "services/AnalyticsTracker.h"
#include "tests/support/LiveGame.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace Kestrine {
namespace {

using Host::Ecs::Entity;

// The collection system over a real tracker and a scripted kit; the counts
// come back in the quest-failed event's payload.
struct CollectionGame : Testing::LiveGame {
    // The order of these members matters: the records are built on the store, and the tracker on
    // the kit and a record owned by the records.
    std::unique_ptr<Host::Prefs> store = Host::Prefs::Open(":memory:");
    std::unique_ptr<PlayerDataProvider> records = std::make_unique<PlayerDataProvider>(
        *store, std::vector<PlayerDataProvider::RecordClass>{
                    {typeid(AnalyticsPlayerData), [] { return std::make_unique<AnalyticsPlayerData>(); }}});
    Host::ScriptedOmbrix kit;
    // The clock stands still, so no time passes for the tracker in these tests.
    AnalyticsTracker tracker{kit, &records->GetPlayerDataByType<AnalyticsPlayerData>(), nullptr, [] { return 1.7e9; }};
    Entity player = -1;

    CollectionGame() : LiveGame(0.1) {
        Group<AnalyticsCollectionSystem>([this](Host::Ecs::Systems& systems) { systems.Inject(tracker); });
        // A quest has to be running before the marks are collected, because the counters are read
        // from its failure event.
        tracker.TrackQuestStart({"q"});
        player = Character("Player");
        world->GetPool<PlayerComp>().Add(player);
    }
    Entity Character(const char* name, Host::Vector3 position = {}) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(position);
        const Entity e = world->NewEntity();
        GameObjectComp& link = world->GetPool<GameObjectComp>().Add(e);
        // Both fields hold the handle of the same scene object, whose position the death report
        // uses.
        link.GameObject = link.Transform = object.Handle();
        return e;
    }
    // Records the last hit on a victim. The dealer is stored packed, so a dealer that has been
    // deleted no longer resolves; a negative dealer leaves the field unset.
    void Damage(Entity victim, Entity dealer, EDamageReasonType reason) {
        LastDamageComp& last = world->GetPool<LastDamageComp>().Add(victim);
        last.Reason = reason;
        if (dealer >= 0) last.DealerEntity = world->PackEntity(dealer);
    }
    // Adds the dead state along with the mark, because a mark alone is not collected yet.
    void Kill(Entity victim) {
        world->GetPool<DeadComp>().Add(victim);
        world->GetPool<DeathAnalyticsComp>().Add(victim);
    }
    // The quest's counters as the failed quest reports them.
    nlohmann::json Counts() {
        // Reading the counters fails the quest. The search returns the first failure event, so a
        // second call would give the old counts again.
        tracker.TrackQuestFail({EQuestFailReason::PlayerDeath});
        for (const auto& event : kit.Events()) {
            const auto json = nlohmann::json::parse(event.json);
            if (json.value("kind", "") == "level_failed")
                return nlohmann::json::parse(json["extra"].get<std::string>());
        }
        return {};
    }
    // Collects each player death event sent so far, so a test can also see that none was sent
    // twice.
    std::vector<nlohmann::json> Deaths() const {
        std::vector<nlohmann::json> deaths;
        for (const auto& event : kit.Events()) {
            const auto json = nlohmann::json::parse(event.json);
            if (json.value("name", "") == "player_died") deaths.push_back(json);
        }
        return deaths;
    }
};

TEST(AnalyticsCollectionSystem, ThePlayersDeathReportsItsReasonThePoliceForAWeaponOfTheirs) {
    struct Case {
        const char* what;
        EDamageReasonType reason;
        bool dealerIsPolice;
        bool dealerGone;
        int reported;
    };
    // Only a weapon in the hands of a police unit is reported as 6. An officer's explosion keeps
    // its own reason, and once the officer's entity is gone the shot counts as a plain weapon hit,
    // 1.
    const Case cases[] = {
        {"shot by an officer", EDamageReasonType::Weapon, true, false, 6},
        {"shot by a gang member", EDamageReasonType::Weapon, false, false, 1},
        {"blown up by an officer", EDamageReasonType::Explosion, true, false, 4},
        {"shot by an officer since gone", EDamageReasonType::Weapon, true, true, 1},
        {"fell", EDamageReasonType::World, false, false, 2},
    };
    for (const Case& c : cases) {
        CollectionGame game;
        game.scene.FindObject("Player")->GetTransform().SetPosition({3.2f, 0.0f, -7.5f});
        const Entity dealer = game.Character("Dealer");
        if (c.dealerIsPolice) game.world->GetPool<PoliceUnitComp>().Add(dealer);
        game.Damage(game.player, dealer, c.reason);
        // Deleted after the hit was recorded but before the system runs, so the stored dealer is
        // stale by then.
        if (c.dealerGone) game.world->DelEntity(dealer);
        game.Kill(game.player);
        game.Frame();
        const auto deaths = game.Deaths();
        ASSERT_EQ(deaths.size(), 1u) << c.what;
        // The payload is JSON text inside a JSON field and needs a second parse.
        const auto data = nlohmann::json::parse(deaths[0]["data"].get<std::string>());
        EXPECT_EQ(data["reason"], c.reported) << c.what;
        EXPECT_EQ(data["x"], 4) << c.what; // the ground position, rounded up
        // The payload's y comes from the world z, and rounding up takes -7.5 to -7, not -8.
        EXPECT_EQ(data["y"], -7) << c.what;
        EXPECT_FALSE(game.Has<DeathAnalyticsComp>(game.player)) << c.what;
        game.Frame();
        EXPECT_EQ(game.Deaths().size(), 1u) << c.what; // reported once
    }
}

TEST(AnalyticsCollectionSystem, KillsAndCarsCountOnlyWhenThePlayerDealtThem) {
    CollectionGame game;
    const Entity other = game.Character("Gang member");
    const Entity byPlayer = game.Character("Walker");
    const Entity byOther = game.Character("Walker 2");
    const Entity carByPlayer = game.world->NewEntity();
    const Entity carByTraffic = game.world->NewEntity();
    // This car has no damage record at all; its mark must still come off without being counted.
    const Entity carUnknown = game.world->NewEntity();
    game.Damage(byPlayer, game.player, EDamageReasonType::Weapon);
    game.Damage(byOther, other, EDamageReasonType::Weapon);
    game.Kill(byPlayer);
    game.Kill(byOther);
    game.Damage(carByPlayer, game.player, EDamageReasonType::CarCollision);
    game.Damage(carByTraffic, other, EDamageReasonType::CarCollision);
    for (Entity car : {carByPlayer, carByTraffic, carUnknown})
        game.world->GetPool<CarDestructionAnalyticsComp>().Add(car);
    game.Frame();
    for (Entity e : {byPlayer, byOther}) EXPECT_FALSE(game.Has<DeathAnalyticsComp>(e)) << e;
    for (Entity car : {carByPlayer, carByTraffic, carUnknown})
        EXPECT_FALSE(game.Has<CarDestructionAnalyticsComp>(car)) << car;
    const auto counts = game.Counts();
    // Two walkers died and three cars were destroyed, but only one of each has the player as
    // dealer.
    EXPECT_EQ(counts["npc_kills"], 1);
    EXPECT_EQ(counts["cars_destroyed"], 1);
    // Counts fails the quest with the player's death as the reason, yet this stays 0: the counter
    // follows death marks, not the fail reason.
    EXPECT_EQ(counts["player_deaths"], 0);
}

TEST(AnalyticsCollectionSystem, WeaponTheftAndRobMarksAreCountedOnceAndTakenOff) {
    CollectionGame game;
    game.world->GetPool<WeaponSelectionAnalyticsComp>().Add(game.player).Name = "Pistol";
    const Entity car = game.world->NewEntity();
    const Entity shop = game.world->NewEntity();
    game.world->GetPool<TheftAnalyticsComp>().Add(car);
    game.world->GetPool<RobAnalyticsComp>().Add(shop);
    // The second frame would raise the counts to 2 if the marks were still there.
    game.Frame(2);
    EXPECT_FALSE(game.Has<WeaponSelectionAnalyticsComp>(game.player));
    EXPECT_FALSE(game.Has<TheftAnalyticsComp>(car));
    EXPECT_FALSE(game.Has<RobAnalyticsComp>(shop));
    const auto counts = game.Counts();
    EXPECT_EQ(counts["weapon"], "Pistol");
    EXPECT_EQ(counts["cars_theft"], 1);
    EXPECT_EQ(counts["objects_robbed"], 1);
}

TEST(AnalyticsCollectionSystem, ADeathMarkWaitsUntilItsCharacterIsDead) {
    CollectionGame game;
    const Entity walker = game.Character("Walker");
    game.Damage(walker, game.player, EDamageReasonType::Weapon);
    // Adds the mark alone instead of calling Kill, to hold the entity in the state between the two
    // components.
    game.world->GetPool<DeathAnalyticsComp>().Add(walker);
    game.Frame();
    EXPECT_TRUE(game.Has<DeathAnalyticsComp>(walker));
    game.world->GetPool<DeadComp>().Add(walker);
    game.Frame();
    EXPECT_FALSE(game.Has<DeathAnalyticsComp>(walker));
    // The frame spent waiting added nothing, so the kill is counted once.
    EXPECT_EQ(game.Counts()["npc_kills"], 1);
}

TEST(AnalyticsCollectionSystem, WithoutAPlayerNothingIsThePlayersDoing) {
    CollectionGame game;
    game.world->DelEntity(game.player);
    const Entity first = game.world->NewEntity(); // may reuse the player's id 0
    const Entity walker = game.Character("Walker");
    // If the system compared a stale player id, this dealer could pass for the player and the kill
    // would be counted.
    game.Damage(walker, first, EDamageReasonType::Weapon);
    game.Kill(walker);
    game.Frame();
    EXPECT_EQ(game.Counts()["npc_kills"], 0);
}

} // namespace
} // namespace Kestrine
