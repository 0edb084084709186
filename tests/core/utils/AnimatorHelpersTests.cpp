// The animator helpers on a small rig: which clip plays, a state played and
// posed in the same frame, and switching the animator off.
#include "core/utils/Extensions.h"
#include "host/anim/Animator.h"
#include "host/anim/AnimatorController.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Kestrine;

namespace {

// Idle is the default state and has no clip; Waving plays Wave, so state name and clip name differ
// and cannot be confused.
constexpr const char* kController = R"({
  "parameters": [],
  "clips": ["Wave"],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle"}, {"name": "Waving", "clip": "Wave"}]}]})";

// Follows one animator from its default state through a played state to being switched off. No
// engine frame is run, so every pose seen here comes from the helper's own update.
TEST(AnimatorHelpersTest, ClipPlayingAndAStatePosedAtOnce) {
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    auto& module = Host::AnimationModule::Install(scene, Host::ContentRoot("."));
    auto wave = std::make_shared<Host::AnimationClip>();
    wave->name = "Wave";
    // The bone is at height 2 at time 0 and at height 3 at time 1, so the pose reveals the time at
    // which the clip was sampled.
    wave->bones = {{"Arm", {{0, {0, 2, 0}}, {1, {0, 3, 0}}}}};
    module.AddClip(wave);
    auto controller = std::make_shared<Host::AnimatorController>();
    std::string error;
    ASSERT_TRUE(Host::AnimatorController::FromJson(kController, *controller, error)) << error;

    Host::SceneObject& rig = scene.CreateObject("Rig");
    Host::SceneObject& arm = scene.CreateObject("Arm");
    // The clip addresses its bone by name, so the child must be called Arm and sit below the
    // object with the animator.
    arm.SetParent(&rig, false);
    auto& animator = rig.AddBehaviour<Host::Animator>();
    animator.SetController(controller);

    // The default state has no clip, so nothing counts as playing.
    EXPECT_FALSE(Extensions::IsAnimationClipCurrentlyPlaying(animator, "Wave", 0));
    // A state is chosen by the hash of its name, cut down to int; the caller must compute it in
    // this same way.
    Extensions::PlayAnimationAndUpdateAnimator(animator, static_cast<int>(std::hash<std::string>()("Waving")));
    EXPECT_EQ(animator.GetCurrentStateInfo().name, "Waving");
    EXPECT_EQ(arm.GetTransform().LocalPosition(), Host::Vector3(0, 2, 0)); // posed before any update
    // Letter case is ignored, but the whole name must match, as the longer Waves below shows.
    for (const char* name : {"Wave", "wAVE"})
        EXPECT_TRUE(Extensions::IsAnimationClipCurrentlyPlaying(animator, name, 0));
    EXPECT_FALSE(Extensions::IsAnimationClipCurrentlyPlaying(animator, "Waves", 0));
    EXPECT_FALSE(Extensions::IsAnimationClipCurrentlyPlaying(animator, "Wave", 1)); // no such layer
    Extensions::PlayAnimationAndUpdateAnimator(animator, 12345);                    // no such state: nothing changes
    EXPECT_EQ(animator.GetCurrentStateInfo().name, "Waving");

    Extensions::DisableAnimator(animator);
    EXPECT_FALSE(animator.Enabled());
}

} // namespace
