/*
 * Checks keyframe clips from JSON text to moved bones. The first two tests work on the clip alone:
 * sampling between and outside keys, looping, the round trip through JSON, and refusal of bad
 * input. The last one writes a controller and a clip to temporary content, loads them through the
 * animation module, and lets an animator drive a small hierarchy whose object names match the
 * clip's bones. There the order matters: the module is installed in the scene before it is asked
 * for a controller.
 */
#include "host/anim/AnimationClip.h"
#include "host/anim/Animator.h"
#include "host/scene/Engine.h"

#include "tests/support/TempContent.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Host;

namespace {

// Two bones: the arm swings a quarter turn about z and comes back in 2 s;
// the hand slides out and holds.
constexpr const char* kWave = R"({
  "name": "Wave", "length": 2, "loop": true,
  "bones": [
    { "bone": "Armbone", "keys": [
      { "time": 0, "position": [0, 1, 0], "rotation": [0, 0, 0, 1] },
      { "time": 1, "position": [0, 2, 0], "rotation": [0, 0, 0.70710678, 0.70710678] },
      { "time": 2, "position": [0, 1, 0], "rotation": [0, 0, 0, 1] } ] },
    { "bone": "Handbone", "keys": [
      { "time": 0.5, "position": [0.5, 0, 0], "rotation": [0, 0, 0, 1] },
      { "time": 1.5, "position": [1.5, 0, 0], "rotation": [0, 0, 0, 1] } ] } ] })";

// Idle has no clip, so nothing is written to the bones until the trigger fires. Waving is as long
// as its clip, 2 s, which keeps state time and clip time in step.
constexpr const char* kController = R"({
  "parameters": [ {"name": "Wave", "type": "Trigger"} ],
  "clips": ["Wave"],
  "layers": [ { "defaultState": "Idle",
    "states": [ {"name": "Idle", "length": 1}, {"name": "Waving", "length": 2, "clip": "Wave", "loop": false} ],
    "transitions": [ {"from": "Any", "to": "Waving", "conditions": [ {"parameter": "Wave", "mode": "If"} ]} ] } ] })";

// Uses EXPECT because googletest's ASSERT macros need a function that returns void. A failed parse
// therefore still returns a clip, and the caller checks its bone count before indexing.
AnimationClip Parse(const char* text) {
    AnimationClip clip;
    std::string error;
    EXPECT_TRUE(AnimationClip::FromJson(text, clip, error)) << error;
    return clip;
}

} // namespace

TEST(AnimationClipTest, SamplesKeysBetweenAndBeyondThem) {
    const AnimationClip clip = Parse(kWave);
    ASSERT_EQ(clip.bones.size(), 2u);
    struct Case {
        size_t bone;
        float seconds;
        Vector3 position;
        float zDegrees;
    };
    // Halfway between keys, position and angle are both halfway: at 0.5 s the arm is at 1.5 and 45
    // degrees. A time of 2.5 wraps to 0.5, and -0.5 wraps to 1.5, halfway back down, which gives
    // the same pose.
    const Case cases[] = {
        {0, 0.0f, {0, 1, 0}, 0},      {0, 0.5f, {0, 1.5f, 0}, 45},
        {0, 1.0f, {0, 2, 0}, 90},     {0, 2.5f, {0, 1.5f, 0}, 45}, // wraps: the clip loops
        {0, -0.5f, {0, 1.5f, 0}, 45}, {1, 0.0f, {0.5f, 0, 0}, 0},  // before the first key: held
        {1, 1.0f, {1, 0, 0}, 0},      {1, 1.9f, {1.5f, 0, 0}, 0},  // after the last: held
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bone " << c.bone << " at " << c.seconds);
        Vector3 p;
        Quaternion q;
        clip.Sample(c.bone, c.seconds, p, q);
        EXPECT_NEAR(glm::length(p - c.position), 0.0f, 1e-4f);
        // Rotations are compared by the angle between them, in degrees, so the tolerance is wider
        // than the one for positions.
        EXPECT_NEAR(Angle(q, AngleAxis(c.zDegrees, Vector3(0, 0, 1))), 0.0f, 0.1f);
    }
    // Without looping, time is held to the clip's range instead of wrapped: 2.5 gives the end, 2,
    // and -1 gives 0.
    AnimationClip once = clip;
    once.loop = false;
    EXPECT_FLOAT_EQ(once.ClipTime(2.5f), 2.0f);
    EXPECT_FLOAT_EQ(once.ClipTime(-1.0f), 0.0f);

    AnimationClip again;
    std::string error;
    // What ToJson writes must be accepted by the same strict parser, with keys and the loop flag
    // intact.
    ASSERT_TRUE(AnimationClip::FromJson(clip.ToJson(), again, error)) << error;
    EXPECT_EQ(again.bones[1].keys.size(), 2u);
    EXPECT_TRUE(again.loop);
}

TEST(AnimationClipTest, RefusesMalformedClips) {
    // The less obvious ones: an all-zero quaternion describes no rotation, a key at 2 lies past
    // the length of 1, and two keys at 0.5 leave no span to interpolate over.
    const char* bad[] = {
        "[]",
        R"({"length": 0})",
        R"({"length": 1, "bones": [ {"keys": []} ]})",
        R"({"length": 1, "bones": [ {"bone": "A", "keys": []} ]})",
        R"({"length": 1, "bones": [ {"bone": "A", "keys": [ {"time": 0, "position": [0, 0], "rotation": [0, 0, 0, 1]} ]} ]})",
        R"({"length": 1, "bones": [ {"bone": "A", "keys": [ {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0, 0]} ]} ]})",
        R"({"length": 1, "bones": [ {"bone": "A", "keys": [ {"time": 2, "position": [0, 0, 0], "rotation": [0, 0, 0, 1]} ]} ]})",
        R"({"length": 1, "bones": [ {"bone": "A", "keys": [ {"time": 0.5, "position": [0, 0, 0], "rotation": [0, 0, 0, 1]},
                                                           {"time": 0.5, "position": [0, 0, 0], "rotation": [0, 0, 0, 1]} ]} ]})",
    };
    for (const char* text : bad) {
        AnimationClip clip;
        // A marker for the output clip. It must survive a failed parse, so a caller can keep using
        // the clip it had.
        clip.name = "kept";
        std::string error;
        EXPECT_FALSE(AnimationClip::FromJson(text, clip, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(clip.name, "kept") << "nothing partial";
    }
}

// Through the animator: the controller lists its clips, a state plays one
// onto the bones of its hierarchy, a named clip samples on request, and a
// disabled animator writes nothing.
TEST(AnimationClipTest, AnimatorPlaysAndSamplesItsClipsOntoTheBones) {
    const ContentTest::TempContent content;
    content.Write("Animation/Waver.json", kController);
    content.Write("Animation/Clips/Wave.json", kWave);
    Engine engine;
    AnimationModule::Install(engine.GetScene(), ContentRoot(content.Root()));
    SceneObject& body = engine.GetScene().CreateObject("Body");
    // Objects are matched to the clip's bones by name, below the object that carries the animator.
    // The hand hangs under the arm, so the checks below read local positions, which the arm's own
    // swing doesn't affect.
    SceneObject& arm = engine.GetScene().CreateObject("Armbone", &body);
    SceneObject& hand = engine.GetScene().CreateObject("Handbone", &arm);
    Animator& animator = body.AddBehaviour<Animator>();
    animator.SetController(AnimationModule::Find(engine.GetScene())->LoadController("Animation/Waver"));
    ASSERT_EQ(animator.Clips().size(), 1u);
    ASSERT_NE(animator.FindClip("Wave"), nullptr);
    EXPECT_EQ(animator.FindClip("Dance"), nullptr);

    engine.RunHeadless(10); // idle: no clip, the bones stay
    // The clip's first key would have put the arm at y = 1, so zero shows that nothing was
    // written.
    EXPECT_EQ(arm.GetTransform().LocalPosition(), Vector3(0.0f));

    animator.SetTrigger("Wave");
    engine.RunHeadless(60); // one second into the wave
    // The arm is at its peak after one second and the hand halfway from 0.5 to 1.5. A frame is
    // 1/60 s and moves either by about 0.017, so the tolerance allows for a few frames of offset.
    EXPECT_NEAR(arm.GetTransform().LocalPosition().y, 2.0f, 0.05f);
    EXPECT_NEAR(hand.GetTransform().LocalPosition().x, 1.0f, 0.05f);

    // Writes the pose at once, with no frame in between, even though the Waving state was under
    // way.
    EXPECT_TRUE(animator.SampleClip("Wave", 0.0f));
    EXPECT_NEAR(arm.GetTransform().LocalPosition().y, 1.0f, 1e-4f);
    EXPECT_FALSE(animator.SampleClip("Dance", 0.0f));

    animator.SetEnabled(false);
    // A position that no key of the clip contains. A sample at 1.0 would have set y to 2, so any
    // write, from the call or from the ten frames, would show.
    arm.GetTransform().SetLocalPosition(Vector3(7, 7, 7));
    EXPECT_FALSE(animator.SampleClip("Wave", 1.0f));
    engine.RunHeadless(10);
    EXPECT_EQ(arm.GetTransform().LocalPosition(), Vector3(7, 7, 7));
}
