/*
 * Drives the officers' cones, the cars' cones and the noise circles through real frames and reads
 * back what is drawn. A test may change the config, then calls Start once, places units, changes
 * the world and advances with Frame. Units and views are separate entities: a unit's component
 * holds a packed reference to its view, and the helpers below follow it to the spawned object. Two
 * frames are needed before a new view can be inspected, while a view that already exists reacts
 * within one.
 */
#include "core/RegisterCore.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/SpawnComps.h"
#include "core/spawn/SpawnSystems.h"
#include "core/systems/CopyTransformSystem.h"
#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/tween/RegisterTween.h"
#include "host/ui/RegisterUIToolkit.h"
#include "tests/vehicles/PoliceGame.h"
#include "vehicles/RegisterVehicles.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/police/PoliceVisorSystem.h"
#include "vehicles/wanted/WantedComps.h"
#include "vehicles/wanted/WantedViewComps.h"
#include "vehicles/wanted/WantedViewSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// An unset variable falls back to "content", relative to the working directory; one that is set
// but empty gives an empty path.
std::filesystem::path ContentDir() {
    const char* content = std::getenv("KESTRINE_CONTENT"); // set for every test, as the game reads it
    return content ? content : "content";
}

// The views as the game draws them: the designers' cone and noise templates
// spawned by the spawn system, following their unit, ending with it.
struct ViewFixture : ::testing::Test {
    // The order of these members matters: resources is built over game.scene and behaviours, so it
    // comes last and is destroyed first.
    Testing::PoliceGame game;
    Host::BehaviourRegistry behaviours;
    std::unique_ptr<Host::Resources> resources;

    void SetUp() override {
        RegisterCoreBehaviours(behaviours);
        Host::RegisterUIToolkit(behaviours);
        Host::RegisterTween(behaviours);
        RegisterVehicleBehaviours(behaviours);
        resources = std::make_unique<Host::Resources>(game.scene, Host::ContentRoot(ContentDir()), behaviours);
        game.config.circlePrefab.path = "Templates/Police/Circle";
        game.config.noiseViewPrefab.path = "Templates/Police/NoiseView";
        ServiceLocator::Reg<GameConfig>(&game.config); // the views read the detection delay from it
    }
    // Kept out of SetUp so that a test can still change game.config before the systems start.
    // SpawnSystem is listed ahead of WantedViewSystem, so a view asked for in one frame is spawned
    // in the next.
    void Start() {
        game.Start<CopyTransformSystem, PoliceVisorSystem, SpawnSystem, WantedViewSystem, DestroyOnDeleteSystem,
                   DestroySystem>([&](Host::Ecs::Systems& s) { s.Inject(*resources); });
    }
    // The unit must already have its VisorHasViewComp. A stale reference fails the test and gives
    // a default entity instead of stopping.
    Entity ViewEntity(Entity unit) {
        Entity view{};
        EXPECT_TRUE(game.world->Unpack(game.world->GetPool<VisorHasViewComp>().Get(unit).ViewEntity, view));
        return view;
    }
    // Null while the view entity has no VisorViewComp. Cone and Shown dereference the result
    // unchecked, so they need a view that has been spawned.
    VisorView* View(Entity unit) {
        const Entity view = ViewEntity(unit);
        auto& views = game.world->GetPool<VisorViewComp>();
        return views.Has(view) ? views.Get(view).visorView.Get() : nullptr;
    }
    Host::Image& Cone(Entity unit) { return *View(unit)->image.Get(); }
    bool Shown(Entity unit) { return !View(unit)->IsHidden() && Cone(unit).Object().ActiveInHierarchy(); }
    void Investigate(Entity unit) { game.world->GetPool<InvestigationComp>().Add(unit); }
    // Adds the component on the first call and overwrites the stars on later ones, so a test may
    // call it repeatedly.
    void Wanted(int stars) {
        auto& wanted = game.world->GetPool<WantedComp>();
        (wanted.Has(game.player) ? wanted.Get(game.player) : wanted.Add(game.player)).Stars = stars;
    }
};

TEST_F(ViewFixture, AnInvestigatingOfficersConeLiesOnTheGroundUntilThePlayerIsWanted) {
    Start();
    const Entity officer = game.Officer({3, 0, 4}, 90);
    Investigate(officer);
    game.MoveTo(game.player, {-20, 0, 0}); // out of sight
    game.Frame(2);                         // the view is asked for, then spawned and drawn
    ASSERT_NE(View(officer), nullptr);
    EXPECT_TRUE(Shown(officer));
    // 45 / 180 = 0.25, a quarter of the circle for 45 degrees to either side. The scale is a
    // diameter, so 20 stands for a range of 10.
    EXPECT_FLOAT_EQ(Cone(officer).FillAmount(), 45.0f / 180);
    EXPECT_EQ(Cone(officer).color, View(officer)->color1);
    EXPECT_EQ(Cone(officer).Object().GetTransform().LocalScale(), Vector3(20.0f));
    EXPECT_NEAR(Cone(officer).Object().GetTransform().LocalEulerAngles().z, 45.0f, 1e-3f);
    const Host::SceneObject& viewObject = View(officer)->Object();
    EXPECT_EQ(viewObject.GetTransform().Position(), Vector3(3, 0, 4)) << "the view follows its unit";

    // The officer at x = 3 faces along +x, so the player is 5 ahead of him, within the range of
    // 10.
    game.MoveTo(game.player, {8, 0, 4}); // in the cone: the colour of a sighting
    game.Frame();
    EXPECT_EQ(Cone(officer).color, View(officer)->color2);

    game.MoveTo(game.player, {-20, 0, 0});
    Wanted(1);
    game.Frame();
    EXPECT_FALSE(Shown(officer)) << "hidden in the frame the player becomes wanted";
    EXPECT_EQ(View(officer)->image2.Get()->Object().GetTransform().LocalScale(), Vector3(0.0f));
}

TEST_F(ViewFixture, HidingWaitsForTheRunningDetection) {
    game.config.policeConfig.playerDetectDelay = 0.5f;
    Start();
    const Entity officer = game.Officer({0, 0, 0});
    Investigate(officer);
    game.MoveTo(game.player, {-20, 0, 0});
    game.Frame(2);
    ASSERT_TRUE(Shown(officer));

    game.MoveTo(game.player, {0, 0, 5});
    game.Frame();
    ASSERT_TRUE(View(officer)->IsDetecting());
    // With no detection running this would hide the cone in the next frame; here it has to stay
    // until the delay has passed.
    Wanted(1);
    game.Frame(8); // 0.25 s of the 0.5 s detection
    EXPECT_TRUE(Shown(officer));
    EXPECT_GT(View(officer)->image2.Get()->Object().GetTransform().LocalScale().x, 0.0f) << "the pulse grows";
    // Eight frames are about 0.25 s, so these nine bring the total since the stars were set to
    // about 0.53 s, beyond the 0.5 s delay.
    game.Frame(9); // past the delay
    EXPECT_FALSE(View(officer)->IsDetecting());
    EXPECT_FALSE(Shown(officer));
}

TEST_F(ViewFixture, DebugModeDrawsEveryLiveActiveUnitWhateverTheStars) {
    Start();
    const Entity officer = game.Officer({0, 0, 0});
    const Entity car = game.PoliceCar({10, 0, 0});
    Wanted(2);
    game.Frame(2);
    // The views already exist at this point, only hidden, which is why a single frame is enough
    // once debug mode is on.
    EXPECT_FALSE(Shown(officer)) << "without a noise or debug mode no cone is drawn";
    // Debug mode is the mere presence of this component on some entity; it needs no unit or
    // player.
    game.world->GetPool<DebugWantedComp>().Add(game.world->NewEntity());
    game.Frame();
    EXPECT_TRUE(Shown(officer));
    EXPECT_TRUE(Shown(car));
    EXPECT_EQ(Cone(car).Object().GetTransform().LocalScale(), Vector3(2.0f * 28)) << "the cars' cone of two stars";
    EXPECT_FLOAT_EQ(Cone(car).FillAmount(), 30.0f / 180);

    // Two separate reasons to hide a cone: the officer is dead but his object is active, the car
    // is alive but its object is not.
    game.world->GetPool<DeadComp>().Add(officer);
    game.ObjectOf(car).SetActive(false);
    game.Frame();
    EXPECT_FALSE(Shown(officer));
    EXPECT_FALSE(Shown(car));
}

TEST_F(ViewFixture, AViewEndsWithItsUnit) {
    Start();
    const Entity officer = game.Officer({0, 0, 0});
    game.Frame(2);
    // Both references are taken while the officer exists, because the way to the view leads
    // through his component. The handle can be asked about the object even after it is destroyed.
    const Entity view = ViewEntity(officer);
    const Host::ObjectHandle object = View(officer)->Object().Handle();
    game.world->DelEntity(officer);
    game.Frame(2);
    EXPECT_FALSE(game.world->IsEntityAlive(view));
    EXPECT_FALSE(object.IsAlive());
}

TEST_F(ViewFixture, NoiseViewsComeWithDebugModeAndDoNotReturn) {
    Start();
    const Entity noise = game.world->NewEntity();
    CrimeNoiseComp& record = game.world->GetPool<CrimeNoiseComp>().Add(noise);
    record.Position = {4, 0, 4};
    record.Radius = 8;
    // A life far longer than the few frames run here, so a view that is missing later cannot be
    // put down to the noise running out.
    record.LifeTime = record.MaxLifeTime = 100;
    const Entity debug = game.world->NewEntity();
    game.world->GetPool<DebugWantedComp>().Add(debug);
    game.Frame(2);
    ASSERT_TRUE(game.Has<NoiseHasViewComp>(noise));
    Entity view{};
    ASSERT_TRUE(game.world->Unpack(game.world->GetPool<NoiseHasViewComp>().Get(noise).ViewEntity, view));
    ASSERT_TRUE(game.Has<NoiseViewComp>(view));
    NoiseView& shown = *game.world->GetPool<NoiseViewComp>().Get(view).noiseView.Get();
    EXPECT_EQ(shown.Object().GetTransform().Position(), Vector3(4, 0, 4));
    // The circle is scaled to the diameter: radius 8 gives 16.
    EXPECT_EQ(shown.image1.Get()->Object().GetTransform().LocalScale(), Vector3(16.0f));
    EXPECT_EQ(shown.image2.Get()->Object().GetTransform().LocalScale(), Vector3(10.0f));

    game.world->DelEntity(debug);
    game.Frame(2);
    EXPECT_FALSE(game.world->IsEntityAlive(view));
    // The noise entity still exists when debug mode returns, yet it must not get a second view.
    game.world->GetPool<DebugWantedComp>().Add(game.world->NewEntity());
    game.Frame(2);
    EXPECT_EQ(game.Count<NoiseViewComp>(), 0) << "a noise gets one view in its life";
}

} // namespace
