/*
 * Drives the animation state machine directly, without a scene, by setting parameters and calling
 * Update with chosen time steps. The fixture parses one controller with two layers, registers a
 * counting behaviour, builds the graph from both, and collects fired events as text. Tests then
 * compare current states, counts, events and root motion against times worked out by hand. The
 * final test covers the parser alone and matches each refusal to its reason.
 */
#include "host/anim/AnimatorGraph.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

// The transition to Run needs both of its conditions. The Weapon layer names no default state and
// starts in its first, Idle. Attack doesn't loop and has root motion switched off, which two of
// the tests depend on.
constexpr const char* kController = R"({
  "parameters": [ {"name": "Forward&Back", "type": "Float"}, {"name": "Left&Right", "type": "Float"},
                  {"name": "Attack", "type": "Trigger"}, {"name": "Panic", "type": "Bool"},
                  {"name": "WeaponType", "type": "Int", "default": 0} ],
  "rootMotion": {"forward": "Forward&Back", "right": "Left&Right", "speed": 2},
  "layers": [ { "name": "Base", "defaultState": "Locomotion",
    "states": [ {"name": "Locomotion", "length": 1, "behaviours": ["Counter"],
                 "events": [ {"time": 0.5, "function": "Step"} ]},
                {"name": "Attack", "length": 0.5, "loop": false, "rootMotion": false,
                 "events": [ {"time": 1.0, "function": "Hit", "int": 3} ]},
                {"name": "Run", "length": 1} ],
    "transitions": [ {"from": "Any", "to": "Attack", "conditions": [ {"parameter": "Attack", "mode": "If"} ]},
                     {"from": "Attack", "to": "Locomotion", "hasExitTime": true, "exitTime": 1.0},
                     {"from": "Locomotion", "to": "Run", "conditions": [ {"parameter": "Panic", "mode": "If"},
                                                                          {"parameter": "WeaponType", "mode": "Equals", "threshold": 0} ]} ] },
    { "name": "Weapon", "states": [ {"name": "Idle"}, {"name": "Aim"} ],
      "transitions": [ {"from": "Idle", "to": "Aim", "conditions": [ {"parameter": "WeaponType", "mode": "Greater", "threshold": 0} ]} ] } ]
})";

// The counts are static because the graph gets its behaviours through the registry by name, and
// the tests never hold an instance. The controller attaches it to Locomotion alone.
struct Counter : StateMachineBehaviour {
    static inline int enters = 0, updates = 0, exits = 0;
    void OnStateEnter(AnimatorGraph&, const AnimatorStateInfo&, int) override { ++enters; }
    void OnStateUpdate(AnimatorGraph&, const AnimatorStateInfo&, int, float) override { ++updates; }
    void OnStateExit(AnimatorGraph&, const AnimatorStateInfo&, int) override { ++exits; }
};

class AnimatorGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto controller = std::make_shared<AnimatorController>();
        std::string error;
        ASSERT_TRUE(AnimatorController::FromJson(kController, *controller, error)) << error;
        registry.Register<Counter>("Counter");
        // Static counts outlive the fixture, so they are cleared here or one test would see the
        // calls of another.
        Counter::enters = Counter::updates = Counter::exits = 0;
        graph = AnimatorGraph(controller, &registry);
        // Set after the assignment above, which replaces the whole graph. An event without an
        // "int" is recorded with 0, as in "Step:0".
        graph.SetEventSink([this](const AnimationEvent& event) {
            events.push_back(event.functionName + ":" + std::to_string(event.intParameter));
        });
    }
    // Declared before the graph, so it is destroyed after the graph that was given its address.
    StateMachineBehaviourRegistry registry;
    AnimatorGraph graph;
    std::vector<std::string> events;
};

TEST_F(AnimatorGraphTest, TriggersAreConsumedAndExitTimeReturns) {
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Locomotion"));
    graph.SetTrigger("Attack");
    // The switch and the time step happen in the same Update: this 0.1 s already counts as 0.2 of
    // Attack's length. The next 0.45 s adds 0.9, which makes 1.1 and passes the event at 1.0.
    // Without the first part, 0.9 would fall short.
    graph.Update(0.1f);
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Attack"));
    EXPECT_FALSE(graph.GetBool("Attack")); // consumed
    EXPECT_EQ(Counter::exits, 1);
    graph.Update(0.45f); // reaches 1.0 of a 0.5 s state
    EXPECT_EQ(events, std::vector<std::string>{"Hit:3"});
    // The exit time has been reached, so this step takes Attack back to Locomotion with no
    // parameter involved.
    graph.Update(0.1f);
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Locomotion"));
    // Locomotion has been current twice, at the start and after the return, but OnStateEnter has
    // run once.
    EXPECT_EQ(Counter::enters, 1);
    graph.Update(0.1f);
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Locomotion")); // no trigger, no attack
}

TEST_F(AnimatorGraphTest, ConditionsOnAllParameterKindsAndLayers) {
    graph.SetBool("Panic", true);
    // Chosen so that one value has opposite effects: 2 blocks the way to Run in the first layer
    // and opens the way to Aim in the second. Layers share parameters but move through their
    // states independently.
    graph.SetInteger("WeaponType", 2);
    graph.Update(0.1f);
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Locomotion")); // WeaponType must equal 0
    EXPECT_TRUE(graph.GetCurrentStateInfo(1).IsName("Aim"));
    graph.SetInteger("WeaponType", 0);
    graph.Update(0.1f);
    EXPECT_TRUE(graph.GetCurrentStateInfo().IsName("Run"));
    EXPECT_EQ(graph.GetInteger("WeaponType"), 0);
}

TEST_F(AnimatorGraphTest, LoopingEventsFireEachCycleAndBehavioursUpdate) {
    // The state is 1 s long, so seconds equal normalized time: 0.6 passes the event at 0.5, 1.6
    // passes it again at 1.5, and 1.8 passes none.
    graph.Update(0.6f);
    graph.Update(1.0f); // passes 1.5
    graph.Update(0.2f);
    EXPECT_EQ(events, (std::vector<std::string>{"Step:0", "Step:0"}));
    EXPECT_EQ(Counter::updates, 3);
    // Normalized time keeps counting over loops; it is not wrapped back to 0.8.
    EXPECT_NEAR(graph.GetCurrentStateInfo().normalizedTime, 1.8f, 1e-5f);
}

TEST_F(AnimatorGraphTest, ProceduralRootMotionFollowsTheMoveParameters) {
    graph.SetFloat("Forward&Back", 1.0f);
    graph.SetFloat("Left&Right", -0.5f);
    graph.Update(0.5f);
    EXPECT_NEAR(graph.DeltaPosition().z, 1.0f, 1e-5f); // 1 * speed 2 * 0.5 s
    EXPECT_NEAR(graph.DeltaPosition().x, -0.5f, 1e-5f);
    // With speed 0 the step must yield zero motion, not the delta left from the previous Update.
    // Speed goes back to 1 before Attack is played, as otherwise the last check would pass for the
    // wrong reason.
    graph.speed = 0.0f;
    graph.Update(0.5f);
    EXPECT_EQ(graph.DeltaPosition(), Vector3(0.0f));
    graph.speed = 1.0f;
    ASSERT_TRUE(graph.Play("Attack"));
    graph.Update(0.1f);
    EXPECT_EQ(graph.DeltaPosition(), Vector3(0.0f)); // a state without root motion
}

TEST_F(AnimatorGraphTest, UnknownNamesAreHarmless) {
    LogCapture log;
    graph.SetFloat("Nope", 1.0f);
    graph.SetFloat("Nope", 2.0f);
    EXPECT_EQ(graph.GetFloat("Nope"), 0.0f);
    // Two writes and one read of the same unknown name give a single warning, so a mistake
    // repeated every frame doesn't flood the log.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_FALSE(graph.Play("Fly"));
    EXPECT_FALSE(graph.Play("Locomotion", 5));
    // A graph without a controller accepts updates and reports a state with an empty name.
    AnimatorGraph empty;
    empty.Update(1.0f);
    EXPECT_EQ(empty.GetCurrentStateInfo().name, "");
}

TEST(AnimatorControllerTest, MalformedControllersAreRefusedWithAReason) {
    // The reason is a fragment to look for in the error, not the full text. The later inputs are
    // valid up to the point under test, so the parser gets as far as the intended check.
    struct Case {
        const char* json;
        const char* reason;
    };
    for (
        const Case& c :
        {Case{"[]", "object"}, Case{R"({"layers": []})", "layer"},
         Case{R"({"layers": [{"states": [{"name": "A", "length": 0}]}]})", "length"},
         Case{R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "B"}]}]})", "unknown state"},
         Case{
             R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "X"}]}]}]})",
             "no parameter"},
         Case{R"({"parameters": [{"name": "P", "type": "Vector"}], "layers": [{"states": [{"name": "A"}]}]})",
              "unknown type"}}) {
        AnimatorController controller;
        std::string error;
        EXPECT_FALSE(AnimatorController::FromJson(c.json, controller, error)) << c.json;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

} // namespace
