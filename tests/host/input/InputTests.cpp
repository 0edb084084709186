/*
 * Tests the frame-based input state, the actions that read it and the script that feeds it. Events
 * queued on Input become visible at the next BeginFrame, which also moves touch phases and key
 * edges on by one step, while a value given to SetControlValue can be read at once. InputAction
 * turns stick and key state into one vector when asked. ScriptedInput parses timed lines and hands
 * what is due to Input through Apply, so Apply has to run before the BeginFrame of the same frame.
 */
#include "host/input/InputAction.h"
#include "host/input/ScriptedInput.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

using namespace Host;
using Type = InputEvent::Type;

namespace {

TEST(InputTest, TouchPhasesAcrossFrames) {
    Input input;
    input.Queue(InputEvent::Touch(Type::TouchDown, 7, {10, 10}));
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).fingerId, 7);

    // Nothing was queued, so the held finger goes on from Began to Stationary; Began lasts one
    // frame.
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);

    // The delta is taken from the last position: (15, 12) - (10, 10) = (5, 2). Finger 3 lands
    // behind finger 7 although its id is lower, so the index follows arrival, not the id.
    input.Queue(InputEvent::Touch(Type::TouchMove, 7, {15, 12}));
    input.Queue(InputEvent::Touch(Type::TouchDown, 3, {50, 50})); // second finger
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 2);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(5, 2));
    EXPECT_EQ(input.GetTouch(1).fingerId, 3);

    // An ended or canceled touch stays readable for the one frame that reports it; the next
    // BeginFrame drops it.
    input.Queue(InputEvent::Touch(Type::TouchUp, 7, {15, 12}));
    input.Queue(InputEvent::Touch(Type::TouchCancel, 3, {50, 50}));
    input.BeginFrame();
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Canceled);
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

// Both events are queued before the first BeginFrame. Applied together they would remove the touch
// before a reader saw Began, so the up is held back: Began, then Ended, then no touch.
TEST(InputTest, ATapWithinOneFrameIsNotLostAndTheMouseIsATouch) {
    Input input;
    input.Queue(InputEvent::Mouse(Type::MouseDown, {1, 2}));
    input.Queue(InputEvent::Mouse(Type::MouseUp, {1, 2}));
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).fingerId, Input::kMouseFingerId);
    input.BeginFrame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    input.BeginFrame();
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(InputTest, KeysAndOverUI) {
    Input input;
    // GetKeyDown and GetKeyUp are edges, true in the frame that took the event in. GetKey is the
    // level and stays true while the key is held.
    input.Queue(InputEvent::KeyDown(Key::W));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetKeyDown(Key::W));
    input.BeginFrame();
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_FALSE(input.GetKeyDown(Key::W));
    input.Queue(InputEvent::KeyUp(Key::W));
    input.BeginFrame();
    EXPECT_FALSE(input.GetKey(Key::W));
    EXPECT_TRUE(input.GetKeyUp(Key::W));
    EXPECT_EQ(KeyFromName("f1"), Key::F1);
    EXPECT_EQ(KeyFromName("nope"), Key::Unknown);

    // Without a callback no point counts as over the UI. Once set, it gets the touch position: x =
    // 5 is below 10, so touch 0 is over the UI, while 9 matches no touch and reads as false.
    EXPECT_FALSE(input.IsPointerOverUI({5, 5}));
    input.SetPointerOverUI([](Vector2 p) { return p.x < 10; });
    input.Queue(InputEvent::Touch(Type::TouchDown, 0, {5, 5}));
    input.BeginFrame();
    EXPECT_TRUE(input.IsTouchOverUI(0));
    EXPECT_FALSE(input.IsTouchOverUI(9));
}

TEST(InputActionTest, StickWithDeadZoneThenKeys) {
    Input input;
    InputActionAsset asset = InputActionAsset::Default();
    InputAction* move = asset.FindAction("Move");
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(asset.FindAction("Fly"), nullptr);
    // The stick is pushed before the action is enabled, so the zero below comes from the disabled
    // state and not from a stick at rest.
    input.SetControlValue(kLeftStickControl, {0.0f, 0.5f});
    EXPECT_EQ(move->ReadValue(input), Vector2(0.0f)); // disabled
    move->Enable();

    struct Case {
        Vector2 raw;
        float expectedLength;
    };
    // Length 0.1 falls inside the dead zone and 0.525 reads as half. On a straight ramp that puts
    // the two ends at a sum of 1.05, so full output comes before the stick reaches 1. The last row
    // has length 1 on a slant (0.36 + 0.64), which shows that the length counts, not the single
    // axes.
    for (const Case& c :
         {Case{{0.1f, 0.0f}, 0.0f}, Case{{0.0f, 0.525f}, 0.5f}, Case{{0.0f, 1.0f}, 1.0f}, Case{{0.6f, 0.8f}, 1.0f}}) {
        input.SetControlValue(kLeftStickControl, c.raw);
        const Vector2 value = move->ReadValue(input);
        EXPECT_NEAR(glm::length(value), c.expectedLength, 1e-4f) << c.raw.x << "," << c.raw.y;
        // The dead zone changes the length and keeps the direction, so the two unit vectors have a
        // dot product of 1. A zero vector has no direction and cannot be normalised.
        if (c.expectedLength > 0.0f) {
            EXPECT_NEAR(glm::dot(glm::normalize(value), glm::normalize(c.raw)), 1.0f, 1e-5f);
        }
    }

    // The stick is back at rest, so the keys decide. W and D together give (1, 1), length 1.414;
    // scaled to length 1 both parts are 0.7071, so a diagonal is no faster than a straight move.
    input.SetControlValue(kLeftStickControl, {0.0f, 0.0f});
    input.Queue(InputEvent::KeyDown(Key::W));
    input.Queue(InputEvent::KeyDown(Key::D));
    input.BeginFrame();
    const Vector2 keys = move->ReadValue(input);
    EXPECT_NEAR(keys.x, std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(keys.y, std::sqrt(0.5f), 1e-5f);
}

TEST(InputActionTest, AssetJsonIsChecked) {
    InputActionAsset asset;
    std::string error;
    ASSERT_TRUE(InputActionAsset::FromJson(
        R"({"actions":[{"name":"Move","controls":["<Gamepad>/leftStick"],"deadZone":0.2,"keys":{"up":"Up"}}]})", asset,
        error))
        << error;
    ASSERT_NE(asset.FindAction("Move"), nullptr);
    EXPECT_EQ(asset.FindAction("Move")->up, Key::Up);
    // In order: no actions, an action without a name, a dead zone of 2, an unknown key name. None
    // of them defines "Move", so finding it afterwards proves that a failed load left the default
    // asset in place.
    for (const char* bad : {"{}", R"({"actions":[{"controls":[]}]})", R"({"actions":[{"name":"M","deadZone":2}]})",
                            R"({"actions":[{"name":"M","keys":{"up":"Hyper"}}]})"}) {
        InputActionAsset untouched = InputActionAsset::Default();
        EXPECT_FALSE(InputActionAsset::FromJson(bad, untouched, error)) << bad;
        EXPECT_NE(untouched.FindAction("Move"), nullptr);
    }
}

TEST(ScriptedInputTest, EntriesArriveAtTheirTimes) {
    ScriptedInput script;
    std::string error;
    // The comment and the blank line give no entry, and a tap counts as one although it produces
    // two events, hence four entries.
    ASSERT_TRUE(script.Parse("# walk\n0.5 stick 0 1\n\n1.0 tap 30 40\n0.0 key W down\n2 stick 0 0\n", error)) << error;
    ASSERT_EQ(script.Entries().size(), 4u);
    EXPECT_EQ(script.Entries().front().kind, ScriptedInput::Entry::Kind::Key); // sorted by time

    Input input;
    auto frame = [&](double time) {
        script.Apply(time, input);
        input.BeginFrame();
    };
    frame(0.0);
    EXPECT_TRUE(input.GetKey(Key::W));
    EXPECT_EQ(input.ControlValue(kLeftStickControl), Vector2(0.0f));
    frame(0.5);
    EXPECT_EQ(input.ControlValue(kLeftStickControl), Vector2(0, 1));
    frame(1.0);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(input.GetTouch(0).position, Vector2(30, 40));
    // The tap's up was not due at a time of its own: it comes with the first Apply after the down.
    // The stick entry at 2 is still waiting, so the script is not finished.
    frame(1.1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(script.Finished());
    frame(2.0);
    EXPECT_EQ(input.ControlValue(kLeftStickControl), Vector2(0.0f));
    EXPECT_TRUE(script.Finished());
}

// The pointer sees the touches the input sees, in the same frames (a tap's
// up one frame after its down); sticks and keys are not pointer events.
TEST(ScriptedInputTest, TouchesAlsoReachThePointer) {
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 stick 0 1\n0 key W down\n1 tap 30 40\n2 touch down 5 6 2\n2.5 touch up 5 6 2\n", error))
        << error;
    std::vector<std::pair<double, InputEvent>> seen;
    double now = 0;
    script.SetPointer([&](const InputEvent& event) { seen.emplace_back(now, event); });
    Input input;
    for (double time : {0.0, 1.0, 1.1, 2.0, 2.5}) {
        // The callback reads now by reference, so it must be set before Apply sends the events.
        now = time;
        script.Apply(time, input);
        input.BeginFrame();
    }
    ASSERT_EQ(seen.size(), 4u);
    const std::vector<std::tuple<double, InputEvent::Type, int, Vector2>> expected = {
        {1.0, InputEvent::Type::TouchDown, 0, {30, 40}},
        {1.1, InputEvent::Type::TouchUp, 0, {30, 40}},
        {2.0, InputEvent::Type::TouchDown, 2, {5, 6}},
        {2.5, InputEvent::Type::TouchUp, 2, {5, 6}}};
    for (size_t i = 0; i < expected.size(); ++i) {
        const auto& [time, type, finger, at] = expected[i];
        EXPECT_EQ(seen[i].first, time) << i;
        EXPECT_EQ(seen[i].second.type, type) << i;
        EXPECT_EQ(seen[i].second.fingerId, finger) << i;
        EXPECT_EQ(seen[i].second.position, at) << i;
    }
}

TEST(ScriptedInputTest, MalformedLinesAreRefusedByNumber) {
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.Parse("0 stick 1 0\n", error));
    for (const char* bad : {"0 stick 1\n", "x stick 0 0\n", "1 jump\n", "-1 stick 0 0\n", "1 key Hyper down\n",
                            "1 stick nan 0\n", "1 touch sideways 0 0\n", "1 tap 1 2 3\n",
                            // a touch took anything after its point without a word
                            "1 touch down 1 2 junk\n", "1 touch down 1 2 3 junk\n", "1 touch up 1 2 -1\n"}) {
        EXPECT_FALSE(script.Parse(std::string("0 stick 0 0\n") + bad, error)) << bad;
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_EQ(script.Entries().size(), 1u); // the earlier script is kept
    }
    // The finger id is optional and defaults to 0. Both entries have time 1 and keep the order of
    // the text, so the down stays ahead of the up.
    ASSERT_TRUE(script.Parse("1 touch down 1 2 3\n1 touch up 1 2\n", error)) << error;
    EXPECT_EQ(script.Entries()[0].fingerId, 3);
    EXPECT_EQ(script.Entries()[1].fingerId, 0);
}

TEST(ScriptedInputTest, AFileThatIsNoScriptIsRefusedWithTheReason) {
    ScriptedInput script;
    std::string error;
    // This device never reports an end of file, so it has to be refused by its type before any
    // reading.
    EXPECT_FALSE(script.LoadFile("/dev/zero", error)); // was read until memory ran out
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(script.LoadFile("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

} // namespace
