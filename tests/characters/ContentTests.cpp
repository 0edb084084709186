#include "characters/RegisterCharacters.h"
#include "characters/animation/StateBehaviours.h"
#include "characters/movement/MovementComps.h"
#include "core/RegisterCore.h"
#include "host/anim/Animator.h"
#include "host/anim/RegisterAnim.h"
#include "host/content/Resources.h"
#include "host/input/InputAction.h"
#include "host/input/ScriptedInput.h"
#include "host/log/Log.h"
#include "host/nav/NavMeshSurface.h"
#include "host/nav/RegisterNav.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/RegisterPhysics.h"
#include "host/render/RegisterRender.h"
#include "host/scene/Engine.h"
#include "host/ui/RegisterUIToolkit.h"
#include "services/RegisterServices.h"
#include "vehicles/RegisterVehicles.h"

#include <gtest/gtest.h>

using namespace Kestrine;

namespace {

// The demo's characters, streets and controls load without a warning, and
// the baked street mesh is the bake of the streets as they are now.
TEST(CharacterContentTest, DemoContentLoadsCleanly) {
    Host::Engine engine;
    Host::PhysicsScene physics(engine);
    Host::BehaviourRegistry registry;
    Host::RegisterPhysics(registry);
    RegisterCoreBehaviours(registry);
    Host::RegisterNav(registry);
    Host::RegisterAnim(registry);
    RegisterCharacterBehaviours(registry);
    Host::RegisterRenderBehaviours(registry); // the box-built bodies
    Host::RegisterUIToolkit(registry);        // their health bars
    RegisterServices(registry);               // the player's footsteps
    RegisterVehicleBehaviours(registry);      // the player's district
    Host::Resources resources(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), registry);
    Host::InstallPhysicsContent(physics, resources); // the layers
    Host::AnimationModule& animation = Host::AnimationModule::Install(engine.GetScene(), resources.Root());
    RegisterStateBehaviours(animation.StateBehaviours()); // as the character host does

    Host::LogCapture log;
    for (const char* path : {"Characters/Player", "Characters/Pedestrian", "Characters/StreetLife"})
        EXPECT_TRUE(resources.LoadTemplate(path).IsAlive()) << path;
    for (const char* path : {"Animation/Player", "Animation/Pedestrian", "Animation/Gang"})
        EXPECT_NE(animation.LoadController(path), nullptr) << path;
    Host::InputActionAsset controls;
    std::string error;
    auto text = resources.ReadFile("Input/Controls.json");
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(Host::InputActionAsset::FromJson(*text, controls, error)) << error;
    Host::ScriptedInput script;
    EXPECT_TRUE(script.LoadFile(std::string(KESTRINE_CONTENT_DIR) + "/Input/WalkDownTheStreet.txt", error)) << error;

    Host::SceneObject& life = engine.GetScene().Instantiate(*resources.LoadTemplate("Characters/StreetLife"));
    auto* surface = life.GetBehaviourInChildren<Host::NavMeshSurface>(true);
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(surface->Load(resources.Root()));
    EXPECT_FALSE(surface->WasRebaked()) << "run navbake: content/Nav/DemoCity.nav is stale";
    EXPECT_EQ(life.GetBehavioursInChildren<PatrolLink>(true).size(), 3u);
    EXPECT_EQ(life.GetBehavioursInChildren<WayPointLink>(true).size(), 4u);
    EXPECT_EQ(log.Count(Host::LogLevel::Warning) + log.Count(Host::LogLevel::Error), 0) << log.Text();
}

} // namespace

namespace {

// A panic is marked for one frame only: the civilians' panic state must
// run on by itself for about the five seconds a panic lasts.
TEST(CharacterContentTest, ACiviliansPanicOutlastsItsOneFrameMark) {
    Host::Engine engine;
    Host::AnimationModule& animation =
        Host::AnimationModule::Install(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR));
    auto controller = animation.LoadController("Animation/Pedestrian");
    ASSERT_NE(controller, nullptr);
    RegisterStateBehaviours(animation.StateBehaviours());
    Host::AnimatorGraph graph(controller, &animation.StateBehaviours());
    std::vector<std::shared_ptr<const Host::AnimationClip>> clips;
    for (const std::string& name : controller->clips) clips.push_back(animation.LoadClip(name));
    graph.SetClips(clips);
    graph.SetFloat("Forward&Back", 3.5f); // running off
    graph.SetBool("Panic", true);
    graph.Update(1.0f / 30);
    graph.SetBool("Panic", false);
    for (int frame = 0; frame < 90; ++frame) graph.Update(1.0f / 30); // three seconds on
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Panic"));
    for (int frame = 0; frame < 150; ++frame) graph.Update(1.0f / 30); // eight in all
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Locomotion"));
}

} // namespace

namespace {

// A shot or a swing ends in the arms of the weapon held by then: a weapon
// changed while it played (the bat taken mid-shot) must not leave the arms
// in it for good.
TEST(CharacterContentTest, AShotOrASwingEndsInTheArmsOfTheWeaponNowHeld) {
    struct Case {
        const char* controller;
        float held;      // "WeaponType" while aiming
        const char* act; // what "Attack" plays
        float changed;   // "WeaponType" from then on
        const char* arms;
    };
    const Case cases[] = {
        {"Animation/Player", 2, "Shoot", 2, "OneHand"},    {"Animation/Player", 2, "Shoot", 1, "Fists"},
        {"Animation/Player", 2, "Shoot", 0, "EmptyHands"}, {"Animation/Player", 2, "Shoot", 3, "TwoHands"},
        {"Animation/Player", 1, "Swing", 1, "Fists"},      {"Animation/Player", 1, "Swing", 2, "OneHand"},
        {"Animation/Player", 1, "Swing", 0, "EmptyHands"}, {"Animation/Gang", 3, "Shoot", 1, "Fists"},
        {"Animation/Gang", 1, "Swing", 3, "TwoHands"},
    };
    Host::Engine engine;
    Host::AnimationModule& animation =
        Host::AnimationModule::Install(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR));
    RegisterStateBehaviours(animation.StateBehaviours());
    constexpr int kWeaponLayer = 1;
    constexpr float kFrame = 1.0f / 30;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.controller) + " " + c.act + " to " + c.arms);
        auto controller = animation.LoadController(c.controller);
        ASSERT_NE(controller, nullptr);
        Host::AnimatorGraph graph(controller, &animation.StateBehaviours());
        std::vector<std::shared_ptr<const Host::AnimationClip>> clips;
        for (const std::string& name : controller->clips) clips.push_back(animation.LoadClip(name));
        graph.SetClips(clips);
        graph.SetFloat("WeaponType", c.held);
        graph.SetFloat("WeaponActivity", 1);
        for (int frame = 0; frame < 15; ++frame) graph.Update(kFrame);
        graph.SetTrigger("Attack");
        graph.Update(kFrame);
        graph.Update(kFrame);
        ASSERT_TRUE(graph.GetCurrentStateInfo(kWeaponLayer).IsName(c.act));
        graph.SetFloat("WeaponType", c.changed);
        for (int frame = 0; frame < 60; ++frame) graph.Update(kFrame); // past the clip's end
        EXPECT_TRUE(graph.GetCurrentStateInfo(kWeaponLayer).IsName(c.arms))
            << graph.GetCurrentStateInfo(kWeaponLayer).name;
    }
}

} // namespace
