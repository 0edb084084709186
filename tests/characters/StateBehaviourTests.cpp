// The designers' state behaviours on a graph read from controller JSON:
// fields come from the controller, random picks from the registry's source.
#include "characters/animation/StateBehaviours.h"
#include "host/anim/AnimatorController.h"
#include "host/anim/AnimatorGraph.h"
#include "host/random/ScriptedRandom.h"
#include "host/random/SeededRandom.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kestrine;

namespace {

// Feeds a two-state controller through the JSON reader and checks what its state behaviours write
// into the graph's parameters. The fixture fills a registry and parses the controller, and each
// test builds its own graph from both. Playing Walk triggers the three selectors, while updates in
// Idle run the smoothing. The tests that play Walk set the registry's random source before they
// build the graph.
constexpr const char* kController = R"({
  "parameters": [{"name": "Variant", "type": "Float"}, {"name": "TransitionIndex", "type": "Float"},
                 {"name": "Step", "type": "Int"}, {"name": "Speed", "type": "Float"},
                 {"name": "SmoothSpeed", "type": "Float"}],
  "layers": [{"name": "Base", "defaultState": "Idle", "states": [
    {"name": "Idle", "behaviours": [{"type": "SmoothFloatBehaviour",
        "fields": {"speedChangeTime": 0.2, "mainParameter": "Speed", "smoothParameter": "SmoothSpeed"}}]},
    {"name": "Walk", "behaviours": [{"type": "RandomBlendTreeSelector", "fields": {"maxAnimations": 3, "parameter": "Variant"}},
                                    {"type": "RandomFloatTransitionSelector", "fields": {"minIndex": 2, "maxIndex": 4}},
                                    {"type": "RandomTransitionSelector", "fields": {"parameter": "Step", "minIndex": 1, "maxIndex": 1}}]}
  ]}]})";

struct StateBehaviourTest : ::testing::Test {
    void SetUp() override {
        RegisterStateBehaviours(registry);
        auto controller = std::make_shared<Host::AnimatorController>();
        std::string error;
        ASSERT_TRUE(Host::AnimatorController::FromJson(kController, *controller, error)) << error;
        // The local hides the member of the same name, hence the explicit this.
        this->controller = controller;
    }
    Host::StateMachineBehaviourRegistry registry;
    std::shared_ptr<const Host::AnimatorController> controller;
};

TEST_F(StateBehaviourTest, PicksStayInTheirRangesAndTheIndexParameterDefaults) {
    Host::SeededRandom random(7);
    registry.SetRandom(&random);
    Host::AnimatorGraph graph(controller, &registry);
    // Indexed by the picked value itself; slots 0 and 1 stay unused because the range is 2 to 4.
    bool seen[5] = {};
    for (int i = 0; i < 200; ++i) {
        graph.Play("Walk");
        const float variant = graph.GetFloat("Variant");
        const float index = graph.GetFloat("TransitionIndex");
        ASSERT_GE(variant, 0.0f);
        // maxAnimations 3 gives 0, 1 or 2, so that count is exclusive, while maxIndex 4 is itself
        // a possible pick.
        ASSERT_LE(variant, 2.0f);
        ASSERT_EQ(variant, static_cast<int>(variant));
        ASSERT_GE(index, 2.0f);
        ASSERT_LE(index, 4.0f);
        seen[static_cast<int>(index)] = true;
        EXPECT_EQ(graph.GetInteger("Step"), 1);
        // Back to Idle, so that the next Play enters Walk afresh.
        graph.Play("Idle");
    }
    EXPECT_TRUE(seen[2] && seen[3] && seen[4]); // both ends are reached
}

TEST_F(StateBehaviourTest, ScriptedPicksReachTheParameters) {
    Host::ScriptedRandom random;
    // Consumed in the order in which Walk lists its behaviours: 2 goes to Variant, 3 to
    // TransitionIndex.
    random.QueueInts({2, 3});
    registry.SetRandom(&random);
    Host::AnimatorGraph graph(controller, &registry);
    graph.Play("Walk");
    EXPECT_EQ(graph.GetFloat("Variant"), 2.0f);
    EXPECT_EQ(graph.GetFloat("TransitionIndex"), 3.0f);
}

TEST_F(StateBehaviourTest, AnEmptyParameterBecomesTransitionIndex) {
    RandomFloatTransitionSelector selector;
    // Equal bounds leave 5 as the only outcome, so no random source has to be scripted.
    selector.minIndex = selector.maxIndex = 5;
    Host::AnimatorGraph graph(controller, &registry);
    selector.OnStateEnter(graph, {}, 0);
    EXPECT_EQ(selector.parameter, "TransitionIndex");
    EXPECT_EQ(graph.GetFloat("TransitionIndex"), 5.0f);
}

TEST_F(StateBehaviourTest, SmoothingMovesByTheShareOfTheChangeTime) {
    Host::AnimatorGraph graph(controller, &registry);
    // No Play is needed: Idle is the default state and carries the smoothing.
    graph.SetFloat("Speed", 10);
    // The share is 0.05 / 0.2 = 0.25, so 0 moves to 2.5, then 2.5 + 7.5 * 0.25 = 4.375. For the
    // long frame 0.5 / 0.2 = 2.5 is held at 1, and the value lands on 10 without overshooting.
    struct Step {
        float dt, smooth;
    };
    // 0.05 s of 0.2: a quarter of the way each update; a long frame goes all the way.
    for (const Step step : {Step{0.05f, 2.5f}, Step{0.05f, 4.375f}, Step{0.5f, 10.0f}}) {
        graph.Update(step.dt);
        EXPECT_NEAR(graph.GetFloat("SmoothSpeed"), step.smooth, 1e-4f) << step.dt;
    }
    graph.SetFloat("Speed", 0);
    graph.Update(0.1f);
    EXPECT_NEAR(graph.GetFloat("SmoothSpeed"), 5.0f, 1e-4f);
}

} // namespace
