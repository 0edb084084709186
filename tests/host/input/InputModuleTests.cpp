/*
 * Runs input through whole engine frames: a parsed script presses a key, and an on-screen control
 * feeds an action that is read back through the module.
 */
#include "host/input/InputModule.h"
#include "host/scene/Engine.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

// Sends its value again on every update; 0.75 upward leaves a margin over the 0.7 the test asks
// for.
class TestStick : public OnScreenControl {
public:
    void Update() override { SendValueToControl({0.0f, 0.75f}); }
};

TEST(InputModuleTest, StageAppliesScriptAndControlsFeedActions) {
    Engine engine;
    InputModule& module = InputModule::Install(engine);
    // Installing twice must return the existing module.
    EXPECT_EQ(&InputModule::Install(engine), &module);
    EXPECT_EQ(InputModule::Find(engine.GetScene()), &module);

    auto script = std::make_unique<ScriptedInput>();
    std::string error;
    ASSERT_TRUE(script->Parse("0 key Space down\n", error));
    module.SetScript(std::move(script));
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(module.Input().GetKey(Key::Space));

    InputAction* move = module.Actions().FindAction("Move");
    ASSERT_NE(move, nullptr);
    move->Enable();
    engine.GetScene().CreateObject("Stick").AddBehaviour<TestStick>();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_GT(move->ReadValue(module.Input()).y, 0.7f);
}

} // namespace
