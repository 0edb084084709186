// Forced attack by tap, and the attack interaction: countdowns, the drawn
// melee weapon and the ring.
#include "characters/forceattack/AttackCirclePosition.h"
#include "characters/forceattack/AttackIndicatorView.h"
#include "characters/forceattack/AttackInteractionComps.h"
#include "characters/forceattack/AttackInteractionSystem.h"
#include "characters/forceattack/AttackInteractionVisualisationSystem.h"
#include "characters/forceattack/ForceAttackSystem.h"
#include "characters/input/InputComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/data/PlayerComp.h"
#include "core/data/PlayerService.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/camera/Camera.h"
#include "host/input/InputModule.h"
#include "host/kit/OmbrixGameConfig.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/render/SpriteRenderer.h"
#include "tests/characters/CharacterFixture.h"

namespace Kestrine::Testing {
namespace {

using Host::Ecs::Entity;
using Type = Host::InputEvent::Type;

// Drives forced attacks in two ways and checks which entity ends up with ForceAttackComp. TapGame
// sends touches through a camera and physics world, so a tap becomes a screen point, then a hit on
// a collider, then a mark on its entity. InteractionGame needs no touch: standing near an NPC
// makes it a candidate, stick input starts a countdown, and its end forces the attack while the
// ring shows progress. Time passes only through Frame, so durations are counted in frames of 1/30
// s. The last tests check the ring's fill and its height over the ground.
struct TapGame : CharacterGame {
    std::unique_ptr<Host::PhysicsScene> physics = std::make_unique<Host::PhysicsScene>(engine);
    Host::InputModule& input = Host::InputModule::Install(engine);
    Host::Camera* camera = nullptr;
    Host::OmbrixGameConfig remote;
    // Declared before the service, whose constructor takes it.
    PlayerSaveData save;
    PlayerService service{save};
    Entity player = 0;
    static constexpr int kNpc = 8, kTraffic = 9;

    TapGame() {
        // The layer numbers get their names here, before the system group is built and before a
        // target is put on either layer.
        physics->World().Layers().SetName(kNpc, "NPC");
        physics->World().Layers().SetName(kTraffic, "Traffic");
        config.targetClickRadius = 0.3f;
        Host::SceneObject& eye = scene.CreateObject("Camera");
        eye.GetTransform().SetPosition({0, 1, -10});
        camera = &eye.AddBehaviour<Host::Camera>();
        // A fixed aspect keeps the projection the same whatever the window size.
        camera->aspectOverride = 1.5f;
        // The camera pointer must be set by now, because the lambda dereferences it.
        Group<ForceAttackSystem>([this](Host::Ecs::Systems& group) {
            group.Inject(*physics).Inject(input).Inject(*camera).Inject(remote).Inject(service);
        });
        player = Bound("Player", {0, 0, -5});
        Add<PlayerComp>(player);
        // Battle mode is a condition for tapping; alwaysOn is set so that the tests can run frames
        // without tending to it.
        Add<BattleModeComp>(player).alwaysOn = true;
        Frame(); // the colliders enter the world
    }
    // Members of this struct are destroyed before those of the base. Dropping the systems here
    // lets them go while the injected physics, service and config still exist.
    ~TapGame() { systems.reset(); }

    Entity Target(const char* name, Host::Vector3 at, bool human = true, int layer = kNpc) {
        const Entity e = Bound(name, at);
        Host::SceneObject& object = ObjectOf(e);
        object.SetLayer(layer);
        // The MonoEntity is added first because the collider's link further down takes a handle to
        // it. A hit collider leads through that link to the entity.
        object.AddBehaviour<MonoEntity>().Make(*world, e);
        if (human)
            object.AddBehaviour<Host::CapsuleCollider>();
        else
            object.AddBehaviour<Host::BoxCollider>().SetSize({2, 2, 2});
        object.AddBehaviour<ColliderMonoEntity>().monoEntity = object.GetHandle<MonoEntity>();
        Add<AttackableComp>(e);
        if (human) Add<HumanComp>(e);
        Host::SceneObject& mark = scene.CreateObject("Mark", &object);
        // The mark starts hidden, so an active mark later shows that the target was chosen.
        mark.SetActive(false);
        Add<TargetMarkComp>(e).markObject = mark.Handle();
        return e;
    }
    // Projects the object's position and drops the depth, giving the point a finger would touch to
    // hit it.
    Host::Vector2 ScreenOf(Entity e) {
        const Host::Vector3 p = camera->WorldToScreenPoint(ObjectOf(e).GetTransform().Position());
        return {p.x, p.y};
    }
    // A touch down, held `frames` frames, then lifted.
    void Tap(Host::Vector2 at, int frames = 1) {
        input.Input().Queue(Host::InputEvent::Touch(Type::TouchDown, 0, at));
        // The lift is queued only after these frames have run, so their number sets how long the
        // touch is held.
        Frame(frames);
        input.Input().Queue(Host::InputEvent::Touch(Type::TouchUp, 0, at));
        // The lift is still in the queue at this point; the frames let it be read and its outcome
        // settle before the caller checks.
        Frame(2);
    }
};

TEST(ForceAttack, AShortTapForcesAndAHeldTouchDoesNot) {
    const struct {
        int frames; // of 1/30 s
        bool forces;
    } cases[] = {{4, true}, {9, false}}; // 0.15 s against 0.3 s
    for (const auto& c : cases) {
        // Each case gets its own game, so a target forced in one cannot affect the next.
        TapGame game;
        const Entity npc = game.Target("Npc", {0, 0.5f, 5});
        // With 4 frames the lift follows the touch by about 0.133 s, with 9 by 0.3 s; the limit
        // for a tap lies between them.
        game.Tap(game.ScreenOf(npc), c.frames);
        EXPECT_EQ(game.Has<ForceAttackComp>(npc), c.forces) << c.frames;
        EXPECT_EQ(game.Get<TargetMarkComp>(npc).markObject.Get()->ActiveSelf(), c.forces);
        // The service's flag must agree with the component, since the target here is human.
        EXPECT_EQ(game.service.targetHuman, c.forces);
    }
}

// Each row turns on a single obstacle and leaves the others off, so a failure points to the one
// named in its label.
TEST(ForceAttack, TapsAreIgnored) {
    const struct {
        const char* name;
        bool overUi;
        bool blocked;
        bool outOfBattle;
        bool seated;
    } cases[] = {
        {"over UI", true, false, false, false},
        {"blocked by the weapon window", false, true, false, false},
        {"out of battle mode", false, false, true, false},
        {"in a car", false, false, false, true},
    };
    for (const auto& c : cases) {
        TapGame game;
        const Entity npc = game.Target("Npc", {0, 0.5f, 5});
        // The callback answers true for each point, so the touch counts as being over UI wherever
        // the target is projected.
        if (c.overUi) game.input.Input().SetPointerOverUI([](Host::Vector2) { return true; });
        // The block sits on an entity of its own, not on the player. Its 1 s outlasts the tap,
        // which takes 3 frames or 0.1 s.
        if (c.blocked) game.Add<BlockForceAttackComp>(game.world->NewEntity()).Time = 1;
        if (c.outOfBattle) game.world->GetPool<BattleModeComp>().Del(game.player);
        if (c.seated) game.Add<InCarComp>(game.player);
        game.Tap(game.ScreenOf(npc));
        EXPECT_FALSE(game.Has<ForceAttackComp>(npc)) << c.name;
    }
}

TEST(ForceAttack, ABlockThatRanOutLetsTapsThrough) {
    TapGame game;
    const Entity npc = game.Target("Npc", {0, 0.5f, 5});
    game.Add<BlockForceAttackComp>(game.world->NewEntity()).Time = 0.05f;
    // Three frames are 0.1 s, twice the block's 0.05 s, so it has run out before the touch begins.
    game.Frame(3);
    game.Tap(game.ScreenOf(npc));
    EXPECT_TRUE(game.Has<ForceAttackComp>(npc));
    // An expired block is removed, not just left at zero.
    EXPECT_EQ(game.Count<BlockForceAttackComp>(), 0);
}

TEST(ForceAttack, ASecondTapReleasesAndATapElsewhereMovesIt) {
    TapGame game;
    // The targets stand 4 units apart at the same depth, so each tap falls on just one of them.
    const Entity a = game.Target("A", {-2, 0.5f, 5});
    const Entity b = game.Target("B", {2, 0.5f, 5});
    game.Tap(game.ScreenOf(a));
    ASSERT_TRUE(game.Has<ForceAttackComp>(a));
    game.Tap(game.ScreenOf(b));
    // There is one forced target at a time: choosing B takes both the component and the visible
    // mark from A.
    EXPECT_FALSE(game.Has<ForceAttackComp>(a));
    EXPECT_FALSE(game.Get<TargetMarkComp>(a).markObject.Get()->ActiveSelf());
    EXPECT_TRUE(game.Has<ForceAttackComp>(b));
    game.Tap(game.ScreenOf(b));
    EXPECT_FALSE(game.Has<ForceAttackComp>(b));
    // The flag is read one frame after the release, which gives the system a pass with no forced
    // target.
    game.Frame();
    EXPECT_FALSE(game.service.targetHuman); // no forced target left: cars hurt again
}

// Both stand at x 0, one behind the other. A line from the camera at y 1, z -10 through the car's
// position at y 0.5, z 2 drops 0.5 in 12 units, so at z 8 it is at y 0.25, a quarter unit below
// the NPC's position. With the setting at 1 the same tap passes on to the NPC, and targetHuman
// becomes true.
TEST(ForceAttack, ACarUnderIgnoreCarAttackIsSkippedForTheHitBehindIt) {
    for (int ignore : {0, 1}) {
        TapGame game;
        game.remote.ignoreCarAttack = ignore;
        const Entity car = game.Target("Car", {0, 0.5f, 2}, false, TapGame::kTraffic);
        game.Add<CarComp>(car);
        const Entity npc = game.Target("Npc", {0, 0.5f, 8});
        game.Tap(game.ScreenOf(car));
        EXPECT_EQ(game.Has<ForceAttackComp>(car), ignore == 0) << ignore;
        EXPECT_EQ(game.Has<ForceAttackComp>(npc), ignore == 1) << ignore;
        EXPECT_EQ(game.service.targetHuman, ignore == 1) << ignore;
    }
}

TEST(ForceAttack, GoToAttackTargetSendsThePlayerAfterIt) {
    for (int go : {0, 1}) {
        TapGame game;
        game.remote.goToAttackTargetEnabled = go;
        // The NPC is about 10 units from the player: beyond the stop distance of 3 and within the
        // follow distance of 100.
        const Entity npc = game.Target("Npc", {0, 0.5f, 5});
        game.Tap(game.ScreenOf(npc));
        ASSERT_EQ(game.Has<AgentFollowComp>(game.player), go == 1);
        // Without the setting there is no follow component to read.
        if (go == 0) continue;
        const AgentFollowComp& follow = game.Get<AgentFollowComp>(game.player);
        EXPECT_EQ(follow.FollowEntity, game.world->PackEntity(npc));
        EXPECT_FLOAT_EQ(follow.FollowSpeed, 5);
        EXPECT_FLOAT_EQ(follow.StopDistance, 3);
        EXPECT_FLOAT_EQ(follow.FollowDistance, 100);
        EXPECT_FLOAT_EQ(follow.StuckTimer, 3);
        EXPECT_FALSE(follow.LockInCar);
    }
}

// ---- attack interaction

struct InteractionGame : CharacterGame {
    Entity player = Bound("Player");
    Entity npc = 0;
    AttackIndicatorView* view = nullptr;
    Host::SpriteRenderer* sprite = nullptr;

    // The mode and whether the player is armed are the two inputs that vary; the NPC, its radius
    // and its countdown are the same in each test.
    explicit InteractionGame(EAttackInteractionMode mode, bool armed) {
        // Empty hands search as far as the default gun reaches.
        Content({{"Configs/Guns/Pistol.json", R"({"rangeWeapon": true, "attackRadius": 10, "category": "Light"})"}});
        config.playerConfig.defaultGunConfig.path = "Configs/Guns/Pistol";
        config.playerConfig.npcAttackInteractionMode = mode;
        config.playerConfig.defaulMeleeWeaponConfig.path = "Configs/Guns/Bat";
        config.playerConfig.emptyWeaponConfig.path = "Configs/Guns/Hands";
        Group<AttackInteractionSystem, AttackInteractionVisualisationSystem>();
        Add<PlayerComp>(player);
        Add<InputComp>(player);
        GunHolderComp& holder = Add<GunHolderComp>(player);
        // The config is put straight into the holder, with no equip request. Unarmed, the holder
        // keeps no config, which stands for empty hands.
        if (armed) {
            auto gun = std::make_shared<GunConfig>();
            gun->category = GunCategory::Light;
            gun->attackRadius = 10;
            holder.gunConfig = gun;
        }
        // Three units from the player: inside the interaction radius of 4 and the gun's range of
        // 10.
        npc = Bound("Thug", {0, 0, 3});
        AttackInteractionComp& interaction = Add<AttackInteractionComp>(npc);
        // One second, which is 30 frames.
        interaction.Time = 1;
        interaction.Radius = 4;
        Host::SceneObject& ring = scene.CreateObject("Ring", &ObjectOf(npc));
        sprite = &ring.AddBehaviour<Host::SpriteRenderer>();
        view = &ring.AddBehaviour<AttackIndicatorView>();
        // The view draws through this handle, so it is set before the first frame runs.
        view->spriteRenderer = ring.GetHandle<Host::SpriteRenderer>();
        Add<AttackInteractionIndicatorComp>(npc).View = ring.GetHandle<AttackIndicatorView>();
    }
    void Stick(float y) { Get<InputComp>(player).Vector = {0, y}; }
    // Reads the angle from the material, so the tests see what the sprite is drawn with and not a
    // value kept in the view.
    float Arc() { return sprite->GetMaterial()->GetFloat(Host::SpriteRenderer::Arc2Id()); }
    bool RingShown() { return view->Object().ActiveSelf(); }
};

// Being a candidate and counting down are separate states. Proximity alone gives the first, with a
// full ring; the stick is needed only to enter the second.
TEST(AttackInteraction, TheCountdownStartsOnlyWithStickInputAndRunsOnInsideTheRadius) {
    InteractionGame game(EAttackInteractionMode::RequireRangeWeapon, true);
    game.Frame(5);
    EXPECT_TRUE(game.Has<ActiveAttackInteractionTargetComp>(game.npc));
    EXPECT_TRUE(game.RingShown());
    EXPECT_FLOAT_EQ(game.Arc(), 360);
    EXPECT_FALSE(game.Has<AttackInteractionProgressComp>(game.npc)); // standing still
    game.Stick(1);
    game.Frame();
    ASSERT_TRUE(game.Has<AttackInteractionProgressComp>(game.npc));
    game.Stick(0); // it runs on while the player stays near
    // With the starting frame this makes about half of the 30 frames, so the arc is near 180 and
    // well clear of both limits.
    game.Frame(15);
    EXPECT_LT(game.Arc(), 360);
    EXPECT_GT(game.Arc(), 0);
    // Now 31 frames have followed the starting one, just over a second, so the countdown has ended
    // whether or not the starting frame counted.
    game.Frame(16);
    EXPECT_TRUE(game.Has<ForceAttackComp>(game.npc));
    EXPECT_FALSE(game.RingShown());
}

TEST(AttackInteraction, LeavingTheRadiusRestartsTheCountdown) {
    InteractionGame game(EAttackInteractionMode::RequireRangeWeapon, true);
    game.Stick(1);
    // Twenty frames use up two thirds of the second, leaving about 0.33 on the timer.
    game.Frame(20);
    ASSERT_TRUE(game.Has<AttackInteractionProgressComp>(game.npc));
    game.ObjectOf(game.player).GetTransform().SetPosition({0, 0, -2}); // 5 away
    game.Frame();
    EXPECT_FALSE(game.Has<AttackInteractionProgressComp>(game.npc));
    game.ObjectOf(game.player).GetTransform().SetPosition({0, 0, 0});
    game.Frame();
    ASSERT_TRUE(game.Has<AttackInteractionProgressComp>(game.npc));
    // The timer counts down from 1. The tolerance is one frame plus rounding, so it may already
    // have lost its first step, but a resumed countdown near 0.33 would fail.
    EXPECT_NEAR(game.Get<AttackInteractionProgressComp>(game.npc).Timer, 1.0f, 1.0f / 30 + 1e-4f);
}

// A gun in hand is enough even in mode None. Empty hands take part only in
// SelectMeleeWeaponIfHands and are turned away by None and RequireRangeWeapon.
TEST(AttackInteraction, ModesDecideWhoTakesPart) {
    const struct {
        EAttackInteractionMode mode;
        bool armed;
        bool takesPart;
    } cases[] = {
        {EAttackInteractionMode::None, false, false},
        {EAttackInteractionMode::RequireRangeWeapon, false, false},
        {EAttackInteractionMode::None, true, true},
        {EAttackInteractionMode::SelectMeleeWeaponIfHands, false, true},
    };
    for (const auto& c : cases) {
        InteractionGame game(c.mode, c.armed);
        game.Stick(1);
        game.Frame(3);
        EXPECT_EQ(game.Has<ActiveAttackInteractionTargetComp>(game.npc), c.takesPart) << static_cast<int>(c.mode);
        EXPECT_EQ(game.RingShown(), c.takesPart) << static_cast<int>(c.mode);
    }
}

TEST(AttackInteraction, ModeTwoDrawsTheBatAndPutsItAwayASecondAfterTheLastCandidate) {
    InteractionGame game(EAttackInteractionMode::SelectMeleeWeaponIfHands, false);
    game.Stick(1);
    // The countdown takes about 30 frames; the cap of 40 ends the loop if it never completes, and
    // the assertion after it then fails.
    for (int i = 0; i < 40 && !game.Has<ForceAttackComp>(game.npc); ++i) game.Frame();
    ASSERT_TRUE(game.Has<ForceAttackComp>(game.npc));
    ASSERT_TRUE(game.Has<SelectGunComp>(game.player));
    EXPECT_EQ(game.Get<SelectGunComp>(game.player).GunConfig.path, "Configs/Guns/Bat");
    ASSERT_TRUE(game.Has<TempWeaponHolderComp>(game.player));
    // The gun system serves the switch.
    game.world->GetPool<SelectGunComp>().Del(game.player);
    // The request is cleared and the path set by hand, as if the bat were now held. Left in place,
    // the old request would also spoil the later checks for a new one.
    game.Get<GunHolderComp>(game.player).gunConfigPath.path = "Configs/Guns/Bat";
    game.Add<AttackTargetsComp>(game.player); // fighting: the timer waits
    // Two seconds, twice the put-away delay, so a timer that ran during the fight would have
    // finished.
    game.Frame(60);
    EXPECT_TRUE(game.Has<TempWeaponHolderComp>(game.player));
    game.world->GetPool<AttackTargetsComp>().Del(game.player);
    // 29 frames are about 0.97 s and 31 about 1.03 s, so the switch back is pinned to the one
    // second mark.
    game.Frame(29);
    EXPECT_FALSE(game.Has<SelectGunComp>(game.player));
    game.Frame(2);
    ASSERT_TRUE(game.Has<SelectGunComp>(game.player));
    EXPECT_EQ(game.Get<SelectGunComp>(game.player).GunConfig.path, "Configs/Guns/Hands");
    // The temporary marker goes with the request for empty hands, so the bat is put away once.
    EXPECT_FALSE(game.Has<TempWeaponHolderComp>(game.player));
}

// The arc is 360 times one minus the fill: 0.25 leaves 270 degrees. At fill 1 there is no mesh at
// all, not merely one of zero width. SetFill takes effect at once, with no frame in between.
TEST(AttackIndicator, ArcIsFullAtFillZeroAndNoneAtFillOne) {
    InteractionGame game(EAttackInteractionMode::RequireRangeWeapon, true);
    const struct {
        float fill;
        float arc;
        bool drawn;
    } cases[] = {{0, 360, true}, {0.25f, 270, true}, {1, 0, false}};
    for (const auto& c : cases) {
        game.view->SetFill(c.fill);
        EXPECT_FLOAT_EQ(game.Arc(), c.arc) << c.fill;
        EXPECT_EQ(game.sprite->DrawnMesh() != nullptr, c.drawn) << c.fill;
    }
    game.view->SetRadius(4);
    // The radius becomes the local scale directly, with no doubling to a diameter.
    EXPECT_FLOAT_EQ(game.view->GetTransform().LocalScale().x, 4);
}

TEST(AttackCircle, StaysAtATenthAboveZeroBeforeItsFirstGroundHitThenRidesTheRoad) {
    CharacterGame game;
    Host::PhysicsScene physics(game.engine);
    physics.World().Layers().SetName(11, "Road");
    Host::SceneObject& npc = game.scene.CreateObject("Npc");
    // The NPC is high up at y 5, so a ring that simply followed its parent would be seen at once.
    npc.GetTransform().SetPosition({3, 5, 4});
    Host::SceneObject& ring = game.scene.CreateObject("Ring", &npc);
    ring.AddBehaviour<AttackCirclePosition>();
    game.Frame();
    Host::Vector3 at = ring.GetTransform().Position();
    EXPECT_FLOAT_EQ(at.x, 3);
    // World height, not height above the parent: the ring keeps the NPC's x and z but not its y.
    EXPECT_NEAR(at.y, AttackCirclePosition::kLift, 1e-5);
    EXPECT_FLOAT_EQ(at.z, 4);
    Host::SceneObject& road = game.scene.CreateObject("Road");
    road.SetLayer(11);
    road.GetTransform().SetPosition({0, 1.5f, 0});
    // The box is 1 high and centred at y 1.5, so its top is at 2.0. It spans -10 to 10 in x and z,
    // which puts the NPC at (3, 4) above it.
    road.AddBehaviour<Host::BoxCollider>().SetSize({20, 1, 20});
    game.Frame(3);
    EXPECT_NEAR(ring.GetTransform().Position().y, 2.0f + AttackCirclePosition::kLift, 1e-4);
}

} // namespace
} // namespace Kestrine::Testing
