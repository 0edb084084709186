// Blend trees, crossfades, layers, clip root motion and clip events, on
// one-bone clips whose pose says which clips weigh how much.
#include "host/anim/AnimatorGraph.h"

#include <gtest/gtest.h>

#include <map>

using namespace Host;

namespace {

// A looping clip holding `bone` at `x` (and optionally a second bone).
std::shared_ptr<AnimationClip> Still(const std::string& name, float x, float length = 1.0f) {
    // The clip lists both bones with equal first and last keys, so a sample at any time gives x.
    // Only the weights can move the pose, which lets the tests read a weight from a bone position.
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->loop = true;
    clip->bones = {{"Arm", {{0, {x, 0, 0}}, {length, {x, 0, 0}}}}, {"Leg", {{0, {x, 0, 0}}, {length, {x, 0, 0}}}}};
    return clip;
}

// Builds an AnimatorGraph from controller JSON and a set of clips, then gathers what it plays and
// fires. The event sink captures `this`, so a Graph has to stay at the address where it was built.
class Graph {
public:
    Graph(const char* json, std::vector<std::shared_ptr<AnimationClip>> clips) {
        auto controller = std::make_shared<AnimatorController>();
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be used
        // in a constructor. A bad controller is reported and construction goes on.
        EXPECT_TRUE(AnimatorController::FromJson(json, *controller, error)) << error;
        graph = AnimatorGraph(controller, nullptr);
        // The graph takes its clips by position in controller->clips, not by name. A name that no
        // given clip carries leaves a null in its slot, so the clips after it keep their index.
        std::vector<std::shared_ptr<const AnimationClip>> byIndex;
        for (const std::string& name : controller->clips) {
            std::shared_ptr<const AnimationClip> found;
            for (const auto& clip : clips)
                if (clip->name == name) found = clip;
            byIndex.push_back(found);
        }
        graph.SetClips(byIndex);
        graph.SetEventSink([this](const AnimationEvent& e) { events.push_back(e.functionName); });
    }
    std::map<std::string, float> Playing(int layer = 0) const {
        std::map<std::string, float> out;
        // Weights are summed by name, so a clip that several children or states play at once shows
        // its total share.
        graph.ForEachPlayingClip(layer, [&](const AnimationClip& clip, float w) { out[clip.name] += w; });
        return out;
    }
    float X(const char* bone) const {
        for (int b = 0; b < graph.BoneCount(); ++b)
            if (graph.BoneName(b) == bone) return graph.BonePosition(b).x;
        // A bone the graph does not know gives -99, a position that no test expects, so a missing
        // bone fails the check instead of passing as 0.
        return -99;
    }
    AnimatorGraph graph;
    std::vector<std::string> events;
};

// OneD stands first and is the state a new graph plays; TwoD has to be asked for with Play. The
// child at threshold 5 is itself a tree, so Style splits whatever weight Speed gives it between
// Walk and Sway.
constexpr const char* kBlends = R"({
  "parameters": [{"name": "Speed"}, {"name": "X"}, {"name": "Y"}, {"name": "Style"}],
  "layers": [{"states": [
    {"name": "OneD", "blend": {"type": "1D", "parameter": "Speed", "children": [
      {"clip": "Idle", "threshold": 0},
      {"blend": {"type": "1D", "parameter": "Style", "children": [{"clip": "Walk", "threshold": 0}, {"clip": "Sway", "threshold": 1}]},
       "threshold": 5},
      {"clip": "Run", "threshold": 10}]}},
    {"name": "TwoD", "blend": {"type": "2D", "parameters": ["X", "Y"], "children": [
      {"clip": "Idle", "position": [0, 0]}, {"clip": "Walk", "position": [0, 5]}, {"clip": "Back", "position": [0, -5]},
      {"clip": "Left", "position": [-5, 0]}, {"clip": "Right", "position": [5, 0]}]}}]}]})";

// The clips stand at different x, so a wrong clip or weight shifts the pose. Run is half as long
// as the others, which the cycle length test depends on.
std::vector<std::shared_ptr<AnimationClip>> BlendClips() {
    return {Still("Idle", 0),  Still("Walk", 5, 1.0f), Still("Sway", 7, 1.0f), Still("Run", 10, 0.5f),
            Still("Back", -5), Still("Left", -50),     Still("Right", 50)};
}

TEST(BlendTreeTest, OneDimensionalWeightsAtAndBetweenThresholds) {
    struct Case {
        float speed, style;
        std::map<std::string, float> playing;
    };
    // In the last case 7.5 lies halfway between thresholds 5 and 10, so the nested tree and Run
    // get 0.5 each. Style 0.5 then halves the tree's share to 0.25 for Walk and for Sway. The arm
    // stands at 0.25 * 5 + 0.25 * 7 + 0.5 * 10 = 8.
    const Case cases[] = {
        {0, 0, {{"Idle", 1}}},
        {-3, 0, {{"Idle", 1}}}, // below the first threshold: the first child
        {5, 0, {{"Walk", 1}}},
        {10, 0, {{"Run", 1}}},
        {25, 0, {{"Run", 1}}},
        {2.5f, 0, {{"Idle", 0.5f}, {"Walk", 0.5f}}},
        {7.5f, 0.5f, {{"Walk", 0.25f}, {"Sway", 0.25f}, {"Run", 0.5f}}}, // a nested tree shares its weight
    };
    for (const Case& c : cases) {
        Graph g(kBlends, BlendClips());
        g.graph.SetFloat("Speed", c.speed);
        g.graph.SetFloat("Style", c.style);
        // A step of zero evaluates the new parameters without moving time.
        g.graph.Update(0.0f);
        const auto playing = g.Playing();
        // With equal sizes and each expected name found, no other clip can be playing, not even
        // one reported at weight 0.
        ASSERT_EQ(playing.size(), c.playing.size()) << c.speed;
        for (const auto& [clip, weight] : c.playing) EXPECT_NEAR(playing.at(clip), weight, 1e-5f) << c.speed << clip;
        // The expected position is worked out from the clips themselves, so this loop follows if
        // the x values in BlendClips change.
        float x = 0;
        for (const auto& [clip, weight] : c.playing)
            for (const auto& made : BlendClips())
                if (made->name == clip) x += weight * made->bones[0].keys[0].position.x;
        EXPECT_NEAR(g.X("Arm"), x, 1e-4f) << c.speed; // the pose is the weighted one
    }
}

TEST(BlendTreeTest, TwoDimensionalChildrenAreWholeAtTheirPositions) {
    struct Case {
        float x, y;
        std::map<std::string, float> playing;
    };
    // The point (0, 2.5) is midway between Idle at the origin and Walk at (0, 5), so each gets
    // half and the three other children get nothing.
    const Case cases[] = {
        {0, 0, {{"Idle", 1}}},  {0, 5, {{"Walk", 1}}},  {0, -5, {{"Back", 1}}},
        {-5, 0, {{"Left", 1}}}, {5, 0, {{"Right", 1}}}, {0, 2.5f, {{"Idle", 0.5f}, {"Walk", 0.5f}}},
        {0, 9, {{"Walk", 1}}}, // beyond the last child it holds
    };
    for (const Case& c : cases) {
        Graph g(kBlends, BlendClips());
        ASSERT_TRUE(g.graph.Play("TwoD"));
        g.graph.SetFloat("X", c.x);
        g.graph.SetFloat("Y", c.y);
        g.graph.Update(0.0f);
        const auto playing = g.Playing();
        ASSERT_EQ(playing.size(), c.playing.size()) << c.x << "," << c.y;
        for (const auto& [clip, weight] : c.playing)
            EXPECT_NEAR(playing.at(clip), weight, 1e-5f) << c.x << "," << c.y << " " << clip;
    }
}

TEST(BlendTreeTest, ABlendCyclesAtItsClipsLengthByWeight) {
    Graph g(kBlends, BlendClips());
    g.graph.SetFloat("Speed", 7.5f); // Walk 1 s and Run 0.5 s by halves: 0.75 s
    // 0.375 s is half of the blended 0.75 s cycle. Timed by Walk alone the result would be 0.375,
    // and by Run alone 0.75, so 0.5 shows that the lengths are weighted.
    g.graph.Update(0.375f);
    EXPECT_NEAR(g.graph.CurrentNormalizedTime(), 0.5f, 1e-5f);
}

// Only the way from A to B has a duration. The way back has none, so one controller covers both a
// fade and an instant switch.
constexpr const char* kFade = R"({
  "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Snap", "type": "Trigger"}],
  "layers": [{"states": [{"name": "A", "clip": "A"}, {"name": "B", "clip": "B"}],
    "transitions": [{"from": "A", "to": "B", "duration": 0.5, "conditions": [{"parameter": "Go"}]},
                    {"from": "B", "to": "A", "conditions": [{"parameter": "Snap"}]}]}]})";

TEST(CrossfadeTest, APoseFadesContinuouslyOverTheDuration) {
    Graph g(kFade, {Still("A", 0), Still("B", 1)});
    constexpr float dt = 0.05f;
    g.graph.Update(dt);
    EXPECT_EQ(g.X("Arm"), 0.0f);
    g.graph.SetTrigger("Go");
    float last = 0;
    int frames = 0;
    // A stands at 0 and B at 1, so the arm's x is B's weight. It may grow by at most 0.05 / 0.5 =
    // 0.1 a frame and never shrink. The limit of 100 frames ends the loop if the transition does
    // not finish.
    do {
        g.graph.Update(dt);
        ++frames;
        const float x = g.X("Arm");
        EXPECT_GE(x, last);
        EXPECT_LE(x - last, dt / 0.5f + 1e-5f); // no jump
        last = x;
    } while (g.graph.IsInTransition() && frames < 100);
    // 0.5 s in steps of 0.05 s makes ten frames, counting the one that takes the trigger: the fade
    // moves on in the same Update that starts it.
    EXPECT_EQ(frames, 10);
    EXPECT_NEAR(g.X("Arm"), 1.0f, 1e-5f);
    EXPECT_TRUE(g.graph.GetCurrentStateInfo().IsName("B"));
    // Without a duration the switch is at once.
    g.graph.SetTrigger("Snap");
    g.graph.Update(dt);
    EXPECT_FALSE(g.graph.IsInTransition());
    EXPECT_EQ(g.X("Arm"), 0.0f);
}

TEST(CrossfadeTest, PlayCutsAFadeShort) {
    Graph g(kFade, {Still("A", 0), Still("B", 1)});
    g.graph.SetTrigger("Go");
    g.graph.Update(0.1f);
    ASSERT_TRUE(g.graph.IsInTransition());
    // 0.1 s into a 0.5 s fade B already has weight, so the arm is back at exactly 0 only if Play
    // drops the fade along with its target.
    ASSERT_TRUE(g.graph.Play("A"));
    g.graph.Update(0.0f);
    EXPECT_FALSE(g.graph.IsInTransition());
    EXPECT_EQ(g.X("Arm"), 0.0f);
}

// The clips given to the three layers stand at 0, 1 and 100, so a bone's x tells which layers
// reach it and how strongly.
constexpr const char* kLayers = R"({
  "parameters": [{"name": "W"}],
  "layers": [{"name": "Base", "states": [{"name": "Stand", "clip": "Low"}]},
             {"name": "Arms", "weightParameter": "W", "mask": ["Arm"], "states": [{"name": "Aim", "clip": "High"}]},
             {"name": "Off", "weight": 0, "states": [{"name": "Wave", "clip": "Far"}]}]})";

TEST(LayerTest, ALayerOverridesOnlyItsMaskByItsWeight) {
    Graph g(kLayers, {Still("Low", 0), Still("High", 1), Still("Far", 100)});
    struct Case {
        float weight, arm;
    };
    // Low is 0 and High is 1, so the arm's x equals the weight of the Arms layer. A parameter of 3
    // counts as 1. High moves the leg to 1 as well, so a mask that let it through would show in
    // the leg.
    for (const Case& c : {Case{0, 0}, Case{0.25f, 0.25f}, Case{1, 1}, Case{3, 1}}) {
        g.graph.SetFloat("W", c.weight);
        g.graph.Update(0.02f);
        EXPECT_NEAR(g.X("Arm"), c.arm, 1e-5f) << c.weight;
        EXPECT_EQ(g.X("Leg"), 0.0f) << c.weight; // outside the mask
    }
    // The Off layer has no mask and lies above the others: half of Far at 100 over Low at 0 puts
    // the leg at 50.
    g.graph.SetLayerWeight(2, 0.5f); // a set weight, all bones
    g.graph.Update(0.02f);
    EXPECT_NEAR(g.X("Leg"), 50.0f, 1e-3f);
}

// A walk whose hips travel 1.75 m forward per 0.8 s cycle while bobbing.
std::shared_ptr<AnimationClip> Walk(bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Walk";
    clip->length = 0.8f;
    clip->loop = loop;
    // The hips sway to x 0.15 and dip to y 0.95 but end where they began in both, so a whole cycle
    // travels in z alone. The keys are unevenly spaced in z, so the speed varies within a cycle.
    clip->bones = {
        {"Hips", {{0, {0.1f, 1, 0}}, {0.2f, {0.15f, 0.95f, 0.4f}}, {0.4f, {0.1f, 1, 0.9f}}, {0.8f, {0.1f, 1, 1.75f}}}}};
    // An index into bones; it names the hips as the bone whose travel moves the body.
    clip->rootBone = 0;
    return clip;
}

// Walk and Once play the same clip and differ in looping. Still has a length but no clip, which
// leaves its motion to the rootMotion block.
constexpr const char* kWalk = R"({"parameters": [{"name": "F&B"}], "rootMotion": {"forward": "F&B", "speed": 3},
  "layers": [{"states": [{"name": "Walk", "clip": "Walk", "loop": true}, {"name": "Once", "clip": "Walk", "loop": false},
                         {"name": "Still", "length": 1}]}]})";

TEST(RootMotionTest, ClipRootMotionIsTheClipsRootTranslation) {
    for (bool loop : {true, false}) {
        Graph g(kWalk, {Walk(loop)});
        if (!loop) {
            ASSERT_TRUE(g.graph.Play("Once"));
        }
        const auto clip = Walk(loop);
        Vector3 travelled(0.0f);
        // A cycle of 0.8 s takes 48 frames. The looping state runs through it three times, while
        // Once ends after the first 48 frames and must add nothing in the other 96.
        for (int frame = 0; frame < 144; ++frame) { // 2.4 s: three cycles, or one clip and a halt
            g.graph.Update(1.0f / 60.0f);
            travelled += g.graph.DeltaPosition();
            // The hips stay over the body: their own travel is taken out.
            EXPECT_NEAR(g.X("Hips"), 0.1f, 1e-5f);
        }
        // Summed over whole cycles the sway in x cancels out. The bob must not reach the travel at
        // all, hence the exact 0 for y.
        const float cycles = loop ? 3.0f : 1.0f;
        EXPECT_NEAR(travelled.z, clip->RootTranslation().z * cycles, 1e-3f) << loop;
        EXPECT_NEAR(travelled.x, 0.0f, 1e-4f) << loop;
        EXPECT_EQ(travelled.y, 0.0f);
    }
    // A state without a root clip keeps the procedural motion.
    Graph g(kWalk, {Walk(true)});
    ASSERT_TRUE(g.graph.Play("Still"));
    g.graph.SetFloat("F&B", 1.0f);
    g.graph.Update(0.5f);
    // Procedural motion is parameter times speed times time: 1 * 3 * 0.5 s = 1.5 m.
    EXPECT_NEAR(g.graph.DeltaPosition().z, 1.5f, 1e-5f);
}

TEST(ClipEventTest, TheClipWeighingMostFiresItsEventsEachCycle) {
    auto walk = Still("Walk", 5, 1.0f);
    walk->events = {{0.5f, "Step", "", 0, 0}};
    auto idle = Still("Idle", 0);
    idle->events = {{0.0f, "Breathe", "", 0, 0}};
    Graph g(kBlends, {idle, walk, Still("Sway", 7), Still("Run", 10, 0.5f)});
    // The clips in play are 1 s long, so four steps of 0.5 s make two cycles. Idle has the other
    // 0.2 of the weight and its Breathe must stay silent.
    g.graph.SetFloat("Speed", 4.0f);                  // Walk 0.8 of the blend
    for (int i = 0; i < 4; ++i) g.graph.Update(0.5f); // two cycles
    EXPECT_EQ(g.events, (std::vector<std::string>{"Step", "Step"}));
    g.events.clear();
    // At Speed 1 the shares are reversed, Idle 0.8 and Walk 0.2. The graph runs on from where it
    // was, and Breathe, at time 0, fires once for each of the two further cycles.
    g.graph.SetFloat("Speed", 1.0f); // Idle leads now
    for (int i = 0; i < 4; ++i) g.graph.Update(0.5f);
    EXPECT_EQ(g.events, (std::vector<std::string>{"Breathe", "Breathe"}));
}

} // namespace
