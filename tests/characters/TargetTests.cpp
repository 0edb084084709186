// Target detection, selection and leaving on a small live game: contacts of
// detection spheres become candidates, the highest priority within the
// gun's radius is chosen, and candidates leave by exit, death, lost
// hostility or the end of battle mode.
#include "CharacterFixture.h"

#include "characters/attack/AttackComps.h"
#include "characters/health/HealthComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/targets/AttackTargetDetectSystem.h"
#include "characters/targets/AttackTargetLeaveSystem.h"
#include "characters/targets/AttackTargetSelectSystem.h"
#include "characters/targets/TargetComps.h"
#include "core/events/GameEvents.h"
#include "core/physics/PhysicsEventComps.h"
#include "host/camera/Camera.h"
#include "host/kit/OmbrixGameConfig.h"
#include "host/scene/SceneObject.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// Puts holders and candidates on a small live world, feeds hand-made contact entities to the
// detect, select and leave systems, and reads the outcome from each holder's AttackTargetsComp. A
// test calls Start first, which registers the systems, then creates entities, touches them and
// runs frames. A contact stays in the world until the test deletes it, so one Touch keeps a
// candidate inside the sphere frame after frame. Leaving is registered after selection, so the
// tests run another frame after a candidate has gone before they ask for its successor.
class TargetTest : public ::testing::Test {
protected:
    // The camera (when asked for) stands 10 m behind the origin looking north.
    void Start(bool withCamera = false) {
        if (withCamera) {
            Host::SceneObject& object = game.scene.CreateObject("Camera");
            object.GetTransform().SetPosition(Vector3(0, 1, -10));
            camera = &object.AddBehaviour<Host::Camera>();
            camera->aspectOverride = 1.5f;
        }
        game.config.playerConfig.defaultGunConfig.path = "Configs/Guns/Pistol";
        game.Group<AttackTargetDetectSystem, AttackTargetSelectSystem, AttackTargetLeaveSystem>(
            [this](Host::Ecs::Systems& systems) {
                systems.Inject(remote);
                // camera is null when Start ran without one, and then there is nothing to inject.
                if (camera) systems.Inject(*camera);
            });
    }
    // Links both ways: the entity is bound to a scene object, and the MonoEntity on that object
    // leads back to the entity. Touch needs the second link to name the two sides of a contact.
    Entity Linked(const char* name, Vector3 at) {
        const Entity e = game.Bound(name, at);
        game.ObjectOf(e).AddBehaviour<MonoEntity>().Make(*game.world, e);
        return e;
    }
    // A holder in battle mode attacking Enemies, with a gun of the given radius.
    Entity Holder(bool isPlayer, float radius = 8, Vector3 at = Vector3(0.0f)) {
        const Entity e = Linked(isPlayer ? "Player" : "Npc", at);
        auto& holder = game.Add<GunHolderComp>(e);
        auto gun = std::make_shared<GunConfig>();
        gun->category = GunCategory::Light;
        gun->attackRadius = radius;
        holder.gunConfig = gun;
        holder.autoAttackFractions = FractionSet{Fraction::Enemies};
        game.Add<FractionComp>(e).fraction = isPlayer ? Fraction::Player : Fraction::Police;
        game.Add<BattleModeComp>(e).alwaysOn = true;
        if (isPlayer) game.Add<PlayerComp>(e);
        return e;
    }
    // Leaving the priority out adds no AttackPriorityComp at all, which is a separate case from a
    // priority of 0. The mark object starts inactive, so MarkShown turns true only once something
    // has switched it on.
    Entity Candidate(Vector3 at, std::optional<int> priority = std::nullopt, Fraction side = Fraction::Enemies) {
        const Entity e = Linked("Candidate", at);
        game.Add<AttackableComp>(e);
        game.Add<FractionComp>(e).fraction = side;
        if (priority) game.Add<AttackPriorityComp>(e).priority = *priority;
        auto& mark = game.Add<TargetMarkComp>(e);
        Host::SceneObject& markObject = game.scene.CreateObject("Mark");
        markObject.SetActive(false);
        mark.markObject = markObject.Handle();
        return e;
    }
    // The candidate inside the holder's sphere, from now on.
    template <class Event = OnTriggerStayEvent>
    Entity Touch(Entity holder, Entity candidate) {
        // The contact is an entity of its own; the returned id lets a test end the contact by
        // deleting it.
        const Entity c = game.world->NewEntity();
        auto& contact = game.Add<Event>(c);
        // The sender is the side that owns the sphere, the collider is the candidate found in it.
        contact.SenderMonoEntity = game.ObjectOf(holder).GetHandle<MonoEntity>();
        contact.ColliderMonoEntity = game.ObjectOf(candidate).GetHandle<MonoEntity>();
        return c;
    }
    // Keeps the order of the list and leaves out entries whose entity no longer exists. An empty
    // result can therefore mean no list, an empty list or nothing but stale entries.
    std::vector<Entity> Listed(Entity holder) {
        std::vector<Entity> out;
        if (!game.Has<AttackTargetsComp>(holder)) return out;
        for (const auto& packed : game.Get<AttackTargetsComp>(holder).Targets) {
            Entity e = 0;
            if (game.world->Unpack(packed, e)) out.push_back(e);
        }
        return out;
    }
    // Gives nothing in three cases: no list, HasTarget not set, or a target whose entity has been
    // destroyed. The stored target is looked at only when the flag is set.
    std::optional<Entity> Chosen(Entity holder) {
        if (!game.Has<AttackTargetsComp>(holder)) return std::nullopt;
        const AttackTargetsComp& list = game.Get<AttackTargetsComp>(holder);
        Entity e = 0;
        if (!list.HasTarget || !game.world->Unpack(list.Entity, e)) return std::nullopt;
        return e;
    }
    bool MarkShown(Entity candidate) { return game.Get<TargetMarkComp>(candidate).markObject.Get()->ActiveSelf(); }

    CharacterGame game;
    // The car test edits this after Start and expects the next frame to follow the new value.
    Host::OmbrixGameConfig remote;
    // Null unless Start was asked for a camera; the behaviour belongs to the scene object, not to
    // the fixture.
    Host::Camera* camera = nullptr;
};

// Each case gets a fresh NPC at the origin and candidates straight ahead of him, so a spot's z is
// its distance. All spots must be listed, even the one out of range: for an NPC the radius limits
// the choice, not the list.
TEST_F(TargetTest, SelectionTakesTheHighestPriorityWithinTheRadiusTheEarliestAmongEquals) {
    struct Spot {
        float distance;
        std::optional<int> priority;
    };
    struct Case {
        const char* name;
        std::vector<Spot> spots;
        int chosen; // index into spots, -1 for none
    };
    // Holder's default radius of 8 applies. In the fourth case priority 5 at 8.01 is passed over
    // and priority 0 at 7 is taken, while 8 exactly still counts. A lone candidate with priority
    // -1 is listed and yet not chosen.
    const Case cases[] = {
        {"highest priority wins", {{5, 0}, {6, 2}, {4, 1}}, 1},
        {"no priority counts as 0, the first listed wins", {{5, std::nullopt}, {3, 0}}, 0},
        {"exactly at the attack radius", {{8, 0}}, 0},
        {"beyond the radius is skipped", {{8.01f, 5}, {7, 0}}, 1},
        {"equal priorities: list order", {{6, 1}, {2, 1}}, 0},
        {"priority -1 is never chosen", {{2, -1}}, -1},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity holder = Holder(false);
        std::vector<Entity> spots;
        for (const Spot& spot : c.spots) {
            spots.push_back(Candidate(Vector3(0, 0, spot.distance), spot.priority));
            Touch(holder, spots.back());
        }
        game.Frame();
        EXPECT_EQ(Listed(holder), spots);
        const auto chosen = Chosen(holder);
        if (c.chosen < 0) {
            EXPECT_FALSE(chosen.has_value());
        } else {
            ASSERT_TRUE(chosen.has_value());
            EXPECT_EQ(*chosen, spots[static_cast<size_t>(c.chosen)]);
            EXPECT_TRUE(game.Has<InBattleComp>(holder));
        }
        // The cases share one world, so leftover candidates and contacts would take part in the
        // next case.
        for (Entity e : spots) game.world->DelEntity(e);
        game.world->DelEntity(holder);
        for (Entity e : game.world->GetPool<OnTriggerStayEvent>().GetEntities()) game.world->DelEntity(e);
    }
}

// Spheres report their contacts in any order, a candidate with two
// colliders twice: each holder lists a candidate once, in the order it
// first touched, frame after frame.
TEST_F(TargetTest, EachHolderListsACandidateOnceInTheOrderOfItsFirstContact) {
    Start();
    const Entity first = Holder(false, 20), second = Holder(false, 20);
    const Entity a = Candidate(Vector3(0, 0, 2)), b = Candidate(Vector3(0, 0, 3)), c = Candidate(Vector3(0, 0, 4));
    // The two holders' contacts are interleaved on purpose. First receives b, a, b, a, c, which
    // collapses to b, a, c; second receives c, c, a, which gives c, a.
    for (const auto& [holder, candidate] : std::vector<std::pair<Entity, Entity>>{
             {first, b}, {second, c}, {first, a}, {second, c}, {first, b}, {second, a}, {first, a}, {first, c}})
        Touch(holder, candidate);
    // The contacts stay alive, so the later frames report them all again; the lists must neither
    // grow nor change order.
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        game.Frame();
        EXPECT_EQ(Listed(first), (std::vector<Entity>{b, a, c}));
        EXPECT_EQ(Listed(second), (std::vector<Entity>{c, a}));
    }
}

// A list entry whose entity was destroyed and its id given to a new
// candidate is not that candidate: the new one is listed beside it.
TEST_F(TargetTest, ACandidateOnARecycledIdIsListedAnew) {
    Start();
    const Entity holder = Holder(false, 20);
    const Entity gone = Candidate(Vector3(0, 0, 2));
    const Entity contact = Touch(holder, gone);
    game.Frame();
    ASSERT_EQ(Listed(holder), std::vector<Entity>{gone});
    // Packed while the entity is still alive. The packed form can tell the old entity from a new
    // one with the same id, which the bare id cannot.
    const Host::Ecs::PackedEntity stale = game.world->PackEntity(gone);
    // The contact goes too, so the stale list entry is all that remains of the old candidate.
    game.world->DelEntity(contact);
    game.world->DelEntity(gone);
    game.Get<AttackTargetsComp>(holder).Targets = {stale}; // as leaving has not run for it yet
    const Entity reused = Candidate(Vector3(0, 0, 3));
    // If the id were not reused, the situation under test would not arise, so the test stops here.
    ASSERT_EQ(reused, gone) << "the world hands out the freed id first";
    Touch(holder, reused);
    game.Frame();
    EXPECT_EQ(Listed(holder), std::vector<Entity>{reused});
    // Listed hides entries that no longer unpack, so the raw list is checked as well: its last
    // entry must carry the new packing.
    EXPECT_EQ(game.Get<AttackTargetsComp>(holder).Targets.back(), game.world->PackEntity(reused));
}

TEST_F(TargetTest, WhileAttackIsDisabledCandidatesStayButNoneIsChosen) {
    Start();
    const Entity holder = Holder(false);
    const Entity enemy = Candidate(Vector3(0, 0, 3));
    Touch(holder, enemy);
    // The block sits on an entity unrelated to the holder, and deleting that entity lifts it.
    const Entity cutscene = game.world->NewEntity();
    game.Add<DisableAttackSystemComp>(cutscene);
    game.Frame(2);
    EXPECT_EQ(Listed(holder), std::vector<Entity>{enemy});
    EXPECT_FALSE(Chosen(holder).has_value());
    game.world->DelEntity(cutscene);
    game.Frame();
    EXPECT_EQ(Chosen(holder), enemy);
}

TEST_F(TargetTest, ThePlayerDropsCandidatesOffScreenButKeepsOneAtTheRightEdge) {
    Start(true);
    // A radius of 30 also reaches the candidate at x = 30, so only the screen test can take it off
    // the list.
    const Entity player = Holder(true, 30);
    const Entity aside = Candidate(Vector3(30, 0, 0)); // beyond the right edge
    // A point whose viewport x is exactly 1.
    Vector3 edge = camera->ViewportToWorldPoint(Vector3(1.0f, 0.5f, 15.0f));
    // The trip to world space and back can be off by rounding. x is therefore moved by one
    // representable float at a time towards the edge, for at most 64 steps; the assertion after
    // the loop stops the test if none of them maps to exactly 1.
    for (int i = 0; i < 64 && camera->WorldToViewportPoint(edge).x != 1.0f; ++i)
        edge.x = std::nextafter(edge.x, camera->WorldToViewportPoint(edge).x > 1.0f ? -1e9f : 1e9f);
    ASSERT_EQ(camera->WorldToViewportPoint(edge).x, 1.0f);
    const Entity atEdge = Candidate(edge);
    Touch(player, aside);
    Touch(player, atEdge);
    game.Frame();
    EXPECT_EQ(Listed(player), std::vector<Entity>{atEdge});

    // An NPC holder does not test its candidates against the screen.
    const Entity npc = Holder(false, 30);
    Touch(npc, aside);
    game.Frame();
    EXPECT_EQ(Listed(npc), std::vector<Entity>{aside});
}

TEST_F(TargetTest, BeyondTheRadiusThePlayerKeepsOnlyTheCandidateHeFollows) {
    Start();
    for (const bool following : {false, true}) {
        SCOPED_TRACE(following ? "following it" : "not following it");
        const Entity player = Holder(true, 8);
        // Stands at 10 with a gun radius of 8, so distance alone is reason to drop it. Its side is
        // not in the holder's autoAttackFractions, which leaves ForceAttackComp as the only source
        // of hostility.
        const Entity civilian = Candidate(Vector3(0, 0, 10), 0, Fraction::Undefined);
        game.Add<ForceAttackComp>(civilian); // forced: hostile for the player
        if (following) game.Add<AgentFollowComp>(player).FollowEntity = game.world->PackEntity(civilian);
        Touch(player, civilian);
        game.Frame();
        EXPECT_EQ(Listed(player).size(), following ? 1u : 0u);
        // Dropping the candidate also takes the force off it; a followed one keeps both its place
        // and the component.
        EXPECT_EQ(game.Has<ForceAttackComp>(civilian), following);
        game.world->DelEntity(player);
        game.world->DelEntity(civilian);
        for (Entity e : game.world->GetPool<OnTriggerStayEvent>().GetEntities()) game.world->DelEntity(e);
    }
}

TEST_F(TargetTest, WithIgnoreCarAttackThePlayerListsNoCarButNpcsStillDo) {
    Start();
    remote.ignoreCarAttack = 1;
    const Entity player = Holder(true);
    // About 4.1 from the car, well within the radius of 8, so the setting is what separates the
    // two holders.
    const Entity npc = Holder(false, 8, Vector3(1, 0, 0));
    const Entity car = Candidate(Vector3(0, 0, 4));
    game.Add<CarComp>(car);
    Touch(player, car);
    Touch(npc, car);
    game.Frame();
    EXPECT_TRUE(Listed(player).empty());
    EXPECT_EQ(Listed(npc), std::vector<Entity>{car});
    remote.ignoreCarAttack = 0;
    // The player's contact is still there, so the car is listed without a new Touch.
    game.Frame();
    EXPECT_EQ(Listed(player), std::vector<Entity>{car});
}

TEST_F(TargetTest, CandidatesLeaveByExitDeathAndLostHostilityButAForcedOneStays) {
    Start();
    const Entity player = Holder(true, 20);
    // The priorities fall from 3 to 0, so the choice passes from leaving to dying to forced as
    // each one goes.
    const Entity leaving = Candidate(Vector3(0, 0, 2), 3);
    const Entity dying = Candidate(Vector3(0, 0, 3), 2);
    const Entity forced = Candidate(Vector3(0, 0, 4), 1);
    const Entity turned = Candidate(Vector3(0, 0, 5), 0);
    const Entity stay = Touch(player, leaving);
    for (Entity e : {dying, forced, turned}) Touch(player, e);
    game.Frame();
    ASSERT_EQ(Chosen(player), leaving);
    EXPECT_TRUE(MarkShown(leaving));

    // The stay contact has to end before the exit is raised, or detection would go on finding the
    // candidate in the sphere.
    game.world->DelEntity(stay);
    Touch<OnTriggerExitEvent>(player, leaving);
    game.Frame();
    EXPECT_EQ(Listed(player), (std::vector<Entity>{dying, forced, turned}));
    EXPECT_FALSE(MarkShown(leaving));
    for (Entity e : game.world->GetPool<OnTriggerExitEvent>().GetEntities()) game.world->DelEntity(e);
    game.Frame();
    EXPECT_EQ(Chosen(player), dying);
    EXPECT_TRUE(MarkShown(dying));

    game.Add<DeadComp>(dying);
    game.Frame(); // detection skips the dead, leaving takes it off
    EXPECT_EQ(Listed(player), (std::vector<Entity>{forced, turned}));
    EXPECT_FALSE(MarkShown(dying));
    game.Frame();
    ASSERT_EQ(Chosen(player), forced);

    // The player is no longer hostile to Enemies: his chosen target stays
    // while it is forced and goes once it is not.
    game.Add<ForceAttackComp>(forced);
    // An empty set ends his hostility to every candidate on the Enemies side at once.
    game.Get<GunHolderComp>(player).autoAttackFractions = FractionSet{};
    game.Frame();
    EXPECT_EQ(Listed(player), (std::vector<Entity>{forced, turned}));
    EXPECT_EQ(Chosen(player), forced);
    game.world->GetPool<ForceAttackComp>().Del(forced);
    game.Frame();
    // Turned is no longer hostile either, yet it outlasts forced by a frame: here lost hostility
    // removes the chosen target, and turned was not the chosen one.
    EXPECT_EQ(Listed(player), std::vector<Entity>{turned});
    game.Frame();
    EXPECT_TRUE(Listed(player).empty());
}

TEST_F(TargetTest, LeavingBattleModeEmptiesEveryList) {
    Start();
    const Entity npc = Holder(false, 20);
    const Entity a = Candidate(Vector3(0, 0, 2)), b = Candidate(Vector3(0, 0, 3));
    Touch(npc, a);
    Touch(npc, b);
    game.Frame();
    ASSERT_EQ(Listed(npc).size(), 2u);
    // With the contacts left in place, detection could fill the list again while the event is
    // being handled.
    for (Entity e : game.world->GetPool<OnTriggerStayEvent>().GetEntities()) game.world->DelEntity(e);
    game.bus.NewEventSingleton<OutBattleModeEvent>();
    game.Frame();
    // Passes both when the component is gone and when it is still there with an empty list.
    EXPECT_FALSE(game.Has<AttackTargetsComp>(npc) && !Listed(npc).empty());
    EXPECT_FALSE(MarkShown(a));
}

TEST_F(TargetTest, AHolderWithATargetStandsStillUntilAQuarterSecondAfterLosingIt) {
    Start();
    const Entity npc = Holder(false, 20);
    // A follower parked in a car, with a candidate it cannot reach.
    const Entity parked = Holder(false, 1, Vector3(5, 0, 0));
    // This block exists before any target does, with the longest delay a float can hold. It checks
    // that releasing one holder's block leaves another's alone.
    game.Add<BlockMovementComp>(parked).Delay = std::numeric_limits<float>::max();
    const Entity enemy = Candidate(Vector3(0, 0, 2));
    const Entity stay = Touch(npc, enemy);
    // The enemy is about 5.4 away, far beyond this holder's radius of 1, so it cannot become his
    // target.
    Touch(parked, enemy);
    game.Frame(2); // chosen in the first frame, blocked in the second
    ASSERT_TRUE(game.Has<BlockMovementComp>(npc));
    EXPECT_FALSE(game.Get<BlockMovementComp>(npc).Delete);

    game.world->DelEntity(stay);
    Touch<OnTriggerExitEvent>(npc, enemy);
    game.Frame(2);
    ASSERT_TRUE(game.Has<BlockMovementComp>(npc));
    // Losing the target only marks the block for removal; it stays in place while the delay runs.
    EXPECT_TRUE(game.Get<BlockMovementComp>(npc).Delete);
    // Turns the quarter second into frames. The cast drops the fraction and the extra frame makes
    // up for it: with a delta of 0.02, 12.5 is cut to 12 and becomes 13.
    game.Frame(static_cast<int>(0.25 / game.delta) + 1);
    EXPECT_FALSE(game.Has<BlockMovementComp>(npc));
    // He had no chosen target to lose, so his own block is neither removed nor marked.
    ASSERT_TRUE(game.Has<BlockMovementComp>(parked));
    EXPECT_FALSE(game.Get<BlockMovementComp>(parked).Delete);
}

} // namespace
