// The animator parameters the controller writes, by kind of character; the
// NPC ranges drawn once; the player's following ended by the stick; and the
// animation events that wait for the entity world.
#include "CharacterFixture.h"

#include "characters/animation/AnimationComps.h"
#include "characters/animation/AnimationControllerSystem.h"
#include "characters/animation/AnimationEventControl.h"
#include "characters/attack/AttackComps.h"
#include "characters/guns/WeaponVfxSystem.h"
#include "characters/input/InputComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/panic/PanicComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"

#include <optional>

using namespace Kestrine;
using Host::Vector2;
using Host::Ecs::Entity;
using Kestrine::Testing::CharacterGame;

namespace {

// Every parameter the controller writes, and no transitions: what is
// written stays to be read.
constexpr const char* kEveryParameter = R"({
  "parameters": [{"name": "Forward&Back"}, {"name": "Left&Right"}, {"name": "WeaponType"}, {"name": "WeaponActivity"},
                 {"name": "Attack", "type": "Trigger"}, {"name": "Panic", "type": "Bool"},
                 {"name": "StandWalkRun_Type"}, {"name": "Gender"}, {"name": "Flailing", "type": "Bool"},
                 {"name": "StandUp", "type": "Trigger"}, {"name": "FaceUp", "type": "Bool"}],
  "layers": [{"states": [{"name": "Still", "rootMotion": false}]}]})";

// No case expects -7 as a written value, so a parameter still at -7 after the frame proves that
// the controller left it alone, and a written 0 can be told from no write at all.
constexpr float kUnset = -7; // what each float parameter starts at here

// One small game with the controller system as its group. All characters of a rig share the one
// parameter set, while each has its own Animator and so its own values.
struct Rig {
    CharacterGame game;
    std::shared_ptr<Host::AnimatorController> controller = std::make_shared<Host::AnimatorController>();

    Rig() {
        std::string error;
        EXPECT_TRUE(Host::AnimatorController::FromJson(kEveryParameter, *controller, error)) << error;
        // The stick's length is multiplied by this, so a stick of (0.3, 0.4), length 0.5, shows as
        // 5 in the animator.
        game.config.unitSpeed = 10;
        game.Group<AnimationControllerSystem>();
    }
    // Builds the scene object's side before the entity's: the link back to the entity, then the
    // animator, then the component whose handle lets the system find that animator. The controller
    // has to be set before the floats, as it is what declares their names.
    Entity Character(const char* name, Host::Quaternion rotation = Host::IdentityQuaternion()) {
        const Entity e = game.Bound(name, Host::Vector3(0.0f), rotation);
        Host::SceneObject& body = game.ObjectOf(e);
        body.AddBehaviour<MonoEntity>().Make(*game.world, e);
        auto& animator = body.AddBehaviour<Host::Animator>();
        animator.applyRootMotion = false;
        animator.SetController(controller);
        // Only the float parameters get the marker value. The Bool and Trigger ones have no third
        // state, so an expected false covers both "written false" and "not written".
        for (const char* p :
             {"Forward&Back", "Left&Right", "WeaponType", "WeaponActivity", "StandWalkRun_Type", "Gender"})
            animator.SetFloat(p, kUnset);
        game.Add<AnimControllerComp>(e).animator = body.GetHandle<Host::Animator>();
        return e;
    }
    // Follows the handle without a check, so it is meant only for entities made by Character().
    Host::Animator& AnimatorOf(Entity e) { return *game.Get<AnimControllerComp>(e).animator.Get(); }
    // The configuration is built in memory and carries just the animation type, which ends up in
    // WeaponType: 1 for MeleeWeapon, 2 for OneHandGun, 3 for TwoHandsGun in the cases below.
    void Armed(Entity e, Kestrine::GunAnimationType type) {
        auto gun = std::make_shared<GunConfig>();
        gun->animationType = type;
        game.Add<GunHolderComp>(e).gunConfig = gun;
    }
};

TEST(AnimationControllerTest, ParametersByKindOfCharacter) {
    // The defaults mean "not written", so a case names just the parameters the controller should
    // touch, and an empty {} claims that it touches none.
    struct Expect {
        float forward = kUnset, right = kUnset, type = kUnset, activity = kUnset, style = kUnset, gender = kUnset;
        bool attack = false, panic = false;
    };
    struct Case {
        const char* name;
        std::function<Entity(Rig&)> make;
        Expect expect;
    };
    const Case cases[] = {
        {"armed NPC on its way, attacking: weapon, speed and the attack, no panic, style or gender",
         [](Rig& r) {
             const Entity e = r.Character("Gang");
             r.Armed(e, GunAnimationType::OneHandGun);
             r.game.Add<GunStateComp>(e).Value = 0.7f;
             r.game.Add<AgentComp>(e) = {.speed = 2.5f, .hasTarget = true};
             // The speed range has equal ends, so it leaves the agent's 2.5 alone and Forward&Back
             // shows 2.5, not 1. The style 0.3 and gender 1 are there to be ignored, because this
             // character holds a gun.
             r.game.Add<AnimParamsComp>(e) = {{1, 1}, {0.3f, 0.3f}, {1, 1}};
             r.game.Add<AttackComp>(e);
             // Present on purpose: with a gun in hand the Panic parameter must stay false all the
             // same.
             r.game.Add<PanicActivatedComp>(e);
             return e;
         },
         {.forward = 2.5f, .type = 2, .activity = 0.7f, .attack = true}},
        {"armed NPC without an order: standing",
         [](Rig& r) {
             // Has neither an agent nor a gun state. Forward&Back must still be written, as 0,
             // while WeaponActivity has no source and keeps its marker value.
             const Entity e = r.Character("Guard");
             r.Armed(e, GunAnimationType::TwoHandsGun);
             return e;
         },
         {.forward = 0, .type = 3}},
        {"unarmed NPC in panic, stopped: panic, style and gender",
         [](Rig& r) {
             const Entity e = r.Character("Walker");
             // isStopped wins over hasTarget and the speed of 1.5, so the expected forward value
             // is 0.
             r.game.Add<AgentComp>(e) = {.speed = 1.5f, .hasTarget = true, .isStopped = true};
             r.game.Add<AnimParamsComp>(e) = {{1.5f, 1.5f}, {0.25f, 0.25f}, {1, 1}};
             r.game.Add<PanicActivatedComp>(e);
             return e;
         },
         {.forward = 0, .style = 0.25f, .gender = 1, .panic = true}},
        {"player without targets: the stick's length, no attack",
         [](Rig& r) {
             const Entity e = r.Character("Player");
             r.game.Add<PlayerComp>(e);
             // Length 0.5 times the unit speed of 10 gives forward 5. Without targets the stick's
             // direction does not matter, so the sideways value is written as 0.
             r.game.Add<InputComp>(e).Vector = {0.3f, 0.4f};
             r.Armed(e, GunAnimationType::MeleeWeapon);
             // An attack alone is not enough for the player: without AttackTargetsComp the Attack
             // trigger must stay unset.
             r.game.Add<AttackComp>(e);
             return e;
         },
         {.forward = 5, .right = 0, .type = 1}},
        {"player with targets, facing east: the stick in his own axes, and the attack",
         [](Rig& r) {
             // Turned 90 degrees about the up axis he faces +x, the way the stick points. Taken
             // unrotated, the same stick would give 10 sideways and 0 forward.
             const Entity e = r.Character("Player", Host::Euler(0, 90, 0));
             r.game.Add<PlayerComp>(e);
             r.game.Add<InputComp>(e).Vector = {1, 0}; // east: straight ahead of him
             r.Armed(e, GunAnimationType::OneHandGun);
             r.game.Add<AttackTargetsComp>(e);
             r.game.Add<AttackComp>(e);
             return e;
         },
         {.forward = 10, .right = 0, .type = 2, .attack = true}},
        {"player without a gun configuration: nothing of the gun or the stick",
         [](Rig& r) {
             const Entity e = r.Character("Player");
             r.game.Add<PlayerComp>(e);
             r.game.Add<InputComp>(e).Vector = {0, 1};
             // The holder exists but its gunConfig is left empty. The controller has to cope with
             // that and skip the stick and the attack as well, not only the weapon type.
             r.game.Add<GunHolderComp>(e);
             r.game.Add<AttackComp>(e);
             return e;
         },
         {}},
    };
    for (const Case& c : cases) {
        // A new rig for each case, so that no entity or parameter value carries over from the one
        // before.
        Rig rig;
        const Entity e = c.make(rig);
        rig.game.Frame();
        Host::Animator& a = rig.AnimatorOf(e);
        const Expect& x = c.expect;
        EXPECT_NEAR(a.GetFloat("Forward&Back"), x.forward, 1e-4f) << c.name;
        EXPECT_NEAR(a.GetFloat("Left&Right"), x.right, 1e-4f) << c.name;
        EXPECT_EQ(a.GetFloat("WeaponType"), x.type) << c.name;
        EXPECT_NEAR(a.GetFloat("WeaponActivity"), x.activity, 1e-6f) << c.name;
        EXPECT_EQ(a.GetFloat("StandWalkRun_Type"), x.style) << c.name;
        EXPECT_EQ(a.GetFloat("Gender"), x.gender) << c.name;
        EXPECT_EQ(a.GetBool("Attack"), x.attack) << c.name;
        EXPECT_EQ(a.GetBool("Panic"), x.panic) << c.name;
    }
}

TEST(AnimationControllerTest, RangesAreDrawnOnceAndEqualEndsKeepTheirValue) {
    Rig rig;
    // Used up in order: three for the walker (speed, style, gender), none for the fixed one, and
    // the last for the armed one's speed, 2 + 0.5 * (4 - 2) = 3.
    rig.game.random.QueueValues({0.5f, 0.25f, 0.75f, 0.5f});
    const Entity walker = rig.Character("Walker");
    // The 9 must be replaced by the drawn speed, 1 + 0.5 * (2 - 1) = 1.5, which also becomes
    // originalSpeed.
    rig.game.Add<AgentComp>(walker) = {.speed = 9, .hasTarget = true};
    rig.game.Add<AnimParamsComp>(walker) = {{1, 2}, {0, 1}, {0, 1}};
    const Entity fixed = rig.Character("Fixed");
    rig.game.Add<AgentComp>(fixed) = {.speed = 1.3f};
    rig.game.Add<AnimParamsComp>(fixed) = {{1.3f, 1.3f}, {0.5f, 0.5f}, {0, 0}};
    const Entity armed = rig.Character("Armed");
    rig.Armed(armed, GunAnimationType::OneHandGun);
    rig.game.Add<AgentComp>(armed);
    rig.game.Add<AnimParamsComp>(armed) = {{2, 4}, {0, 1}, {0, 1}};

    rig.game.Frame();
    const AnimParamsComp& drawn = rig.game.Get<AnimParamsComp>(walker);
    // The drawn value is stored as both ends of the range. Equal ends draw nothing, as the fixed
    // character shows, so the stored result also marks the range as done.
    EXPECT_EQ(drawn.speedRange, Vector2(1.5f));
    EXPECT_EQ(drawn.typeRange, Vector2(0.25f));
    EXPECT_EQ(drawn.genderRange, Vector2(0.75f));
    EXPECT_EQ(rig.game.Get<AgentComp>(walker).speed, 1.5f);
    EXPECT_EQ(rig.game.Get<AgentComp>(walker).originalSpeed, 1.5f);
    EXPECT_EQ(rig.game.Get<AgentComp>(fixed).speed, 1.3f);
    EXPECT_EQ(rig.game.Get<AnimParamsComp>(armed).speedRange, Vector2(3));   // the armed one's speed too
    EXPECT_EQ(rig.game.Get<AnimParamsComp>(armed).typeRange, Vector2(0, 1)); // but not its style
    // An empty queue after exactly four draws shows that neither equal ends nor the armed one's
    // style and gender took a number.
    EXPECT_EQ(rig.game.random.PendingValues(), 0);

    // Fresh values give a repeated draw something to consume, so the count of three would drop if
    // any range were drawn again.
    rig.game.random.QueueValues({0.9f, 0.9f, 0.9f});
    rig.game.Frame(5);
    EXPECT_EQ(rig.game.random.PendingValues(), 3); // nothing drawn again
    EXPECT_EQ(rig.game.Get<AnimParamsComp>(walker).speedRange, Vector2(1.5f));
    EXPECT_EQ(rig.AnimatorOf(walker).GetFloat("Gender"), 0.75f);
}

TEST(AnimationControllerTest, StickInputOrALostTargetEndsFollowing) {
    struct Case {
        const char* name;
        Vector2 stick;
        bool targetDies;
        bool keeps;
    };
    // There is no dead zone: a stick of length 0.01 already ends the following.
    for (const Case& c :
         {Case{"still stick: following", {0, 0}, false, true}, Case{"a touch of the stick", {0.01f, 0}, false, false},
          Case{"the target died", {0, 0}, true, false}}) {
        Rig rig;
        const Entity target = rig.game.Bound("Target");
        const Entity player = rig.Character("Player");
        rig.game.Add<PlayerComp>(player);
        rig.Armed(player, GunAnimationType::EmptyHands);
        rig.game.Add<InputComp>(player).Vector = c.stick;
        rig.game.Add<AgentComp>(player) = {.speed = 3, .hasTarget = true};
        rig.game.Add<AgentFollowComp>(player).FollowEntity = rig.game.world->PackEntity(target);
        // The target's entity stays in the world. Being marked dead is enough to end the
        // following.
        if (c.targetDies) rig.game.Add<DeadComp>(target);
        rig.game.Frame();
        EXPECT_EQ(rig.game.Has<AgentFollowComp>(player), c.keeps) << c.name;
        if (c.keeps) {
            // While he follows, the agent's speed of 3 drives the animation. The stick is at rest
            // and would give 0.
            EXPECT_EQ(rig.AnimatorOf(player).GetFloat("Forward&Back"), 3.0f) << c.name;
        }
    }
}

TEST(AnimationEventControlTest, EventsBeforeTheWorldDoNothingAndAfterReachTheEntity) {
    Rig rig; // the live game registers no world in the service registry
    const Entity gang = rig.Character("Gang");
    Host::SceneObject& body = rig.game.ObjectOf(gang);
    auto& control = body.AddBehaviour<AnimationEventControl>();
    control.monoEntity = body.GetHandle<MonoEntity>();
    rig.game.Frame(3);
    EXPECT_FALSE(control.Ready());
    // True tells that the object has a receiver for the message, not that anything came of it: the
    // two checks below show that no component was added.
    EXPECT_TRUE(body.SendMessage("SpawnWeaponVfx", std::any()));
    EXPECT_TRUE(body.SendMessage("ActivateRagDoll", std::any()));
    EXPECT_FALSE(rig.game.Has<WeaponVfxComp>(gang));
    EXPECT_FALSE(rig.game.Has<ActiveRagDollComp>(gang));

    // The world is registered after the control has already run for three frames, so the control
    // must go on looking for it and not only when it starts.
    ServiceLocator::Reg(rig.game.world.get());
    rig.game.Frame();
    ASSERT_TRUE(control.Ready());
    body.SendMessage("SpawnWeaponVfx", std::any());
    body.SendMessage("SpawnWeaponVfx", std::any()); // one request at most
    body.SendMessage("ActivateRagDoll", std::any());
    body.SendMessage("EnableCollider", std::any());
    body.SendMessage("DesableCollider", std::any());
    // Counted over the whole world, so the second message must have neither added to the first
    // request nor made another entity for it.
    EXPECT_EQ(rig.game.Count<WeaponVfxComp>(), 1);
    ASSERT_TRUE(rig.game.Has<ActiveRagDollComp>(gang));
    EXPECT_EQ(rig.game.Get<ActiveRagDollComp>(gang).Time, 2);
}

} // namespace
