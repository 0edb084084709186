/*
 * Runs an animator on a scene object with a controller loaded from temporary content. The
 * controller's move parameters become root motion that shifts the body, while events and move
 * callbacks reach a listener on the same object. The module has to be installed in the scene
 * before it can load the controller, and the animator is created first and given the controller
 * afterwards.
 */
#include "host/anim/Animator.h"
#include "host/scene/Engine.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Host;

namespace {

// The state lasts 1 s with an event at a quarter of it, so one second of frames passes the event
// once.
constexpr const char* kWalk = R"({
  "parameters": [ {"name": "Forward&Back"}, {"name": "Left&Right"} ],
  "rootMotion": {"forward": "Forward&Back", "right": "Left&Right", "speed": 1.5},
  "layers": [ { "states": [ {"name": "Walk", "length": 1, "events": [ {"time": 0.25, "function": "Footstep"} ]} ] } ]
})";

class Listener : public Behaviour {
public:
    int footsteps = 0;
    int moves = 0;
    // The pointer form of any_cast gives null on a wrong type instead of throwing, so a message
    // with the right name but another payload is declined with false.
    bool OnMessage(std::string_view name, const std::any& argument) override {
        if (name != "Footstep" || !std::any_cast<AnimationEvent>(&argument)) return false;
        ++footsteps;
        return true;
    }
    void OnAnimatorMove() override { ++moves; }
};

TEST(AnimatorTest, LoadsFromContentMovesByRootMotionAndSendsEvents) {
    const ContentTest::TempContent content;
    const auto root = content.Root();
    content.Write("Animation/Walker.json", kWalk);

    Engine engine;
    AnimationModule::Install(engine.GetScene(), ContentRoot(root));
    SceneObject& body = engine.GetScene().CreateObject("Body");
    // Root motion is forward in the body's own space. Moving along world x with z near 0 shows
    // that it is turned by the body's rotation.
    body.GetTransform().SetRotation(Euler(0.0f, 90.0f, 0.0f)); // facing +x
    Listener& listener = body.AddBehaviour<Listener>();
    Animator& animator = body.AddBehaviour<Animator>(); // no controller yet: fields come first
    EXPECT_FALSE(animator.Graph().HasController());
    animator.controller.path = "Animation/Walker";
    animator.SetController(AnimationModule::Find(engine.GetScene())->LoadController(animator.controller.path));
    ASSERT_TRUE(animator.Graph().HasController());

    animator.SetFloat("Forward&Back", 1.0f);
    engine.RunHeadless(60); // one second
    // 60 frames of 1/60 s at input 1 and speed 1.5 cover 1.5 units.
    EXPECT_NEAR(body.GetTransform().Position().x, 1.5f, 0.05f);
    EXPECT_NEAR(body.GetTransform().Position().z, 0.0f, 1e-3f);
    EXPECT_NEAR(animator.Velocity().x, 1.5f, 1e-3f);
    EXPECT_EQ(listener.footsteps, 1);
    EXPECT_EQ(listener.moves, 60);

    // The motion is still computed, as the non-zero delta below shows, but no longer added to the
    // position. Other code can read it and move the body itself.
    animator.applyRootMotion = false; // someone else moves the body
    const Vector3 before = body.GetTransform().Position();
    engine.RunHeadless(10);
    EXPECT_EQ(body.GetTransform().Position(), before);
    EXPECT_GT(Magnitude(animator.DeltaPosition()), 0.0f);

    // A missing controller gives null instead of an exception, so callers have to check the
    // result.
    EXPECT_EQ(AnimationModule::Find(engine.GetScene())->LoadController("Animation/Missing"), nullptr);
}

} // namespace
