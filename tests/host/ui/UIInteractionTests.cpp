/*
 * Drives a small canvas with two overlapping buttons through pointer input, through lookups by
 * path and through direct presses, and checks what is clicked, sent and drawn. The fixture builds
 * the canvas once per test, and each button's listener appends its name to a shared list that the
 * tests compare. The animator test stands apart: it has its own engine and steps the animator by
 * hand before letting the frame loop tick it.
 */
#include "host/scene/Engine.h"
#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/Image.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Screen.h"
#include "host/ui/Text.h"
#include "host/ui/UIAnimator.h"
#include "host/ui/UIDrawList.h"
#include "host/ui/UIDriver.h"
#include "host/ui/UIInput.h"

#include <gtest/gtest.h>

namespace {

using namespace Host;

// Keeps the names of the messages its object receives, in order of arrival, and ignores their
// argument.
class Recorder : public Behaviour {
public:
    std::vector<std::string> messages;
    bool OnMessage(std::string_view name, const std::any&) override {
        // Stored as an owned string, because the view need not outlive the call.
        messages.emplace_back(name);
        return true;
    }
};

class UIInteractionTest : public testing::Test {
protected:
    void SetUp() override {
        // The screen size is static state shared by all tests, so it is reset here and again in
        // TearDown.
        Screen::Reset();
        Screen::SetSize(800, 600);
        SceneObject& root = scene().CreateObject("Canvas");
        root.AddBehaviour<Canvas>();
        root.AddBehaviour<RectTransform>();
        root.AddBehaviour<GraphicRaycaster>();
        panel = &scene().CreateObject("Panel", &root);
        panel->AddBehaviour<RectTransform>().Stretch();
        group = &panel->AddBehaviour<CanvasGroup>();
        // Centred on an 800 by 600 screen, Ok covers x 300 to 500 and y 250 to 350, and Back
        // covers x 350 to 450 and y 275 to 325. A point at x 480 is therefore over Ok alone.
        okButton = &MakeButton("Ok", {0, 0}, {200, 100});
        backButton = &MakeButton("Back", {0, 0}, {100, 50}); // on top of Ok, smaller
    }
    void TearDown() override { Screen::Reset(); }

    // Builds a button under the panel with an image and a stretched bold label. The listener keeps
    // the name pointer and not a copy of the text, so callers must pass a string that outlives the
    // button, as the literals here do.
    Button& MakeButton(const char* name, Vector2 position, Vector2 size) {
        SceneObject& object = scene().CreateObject(name, panel);
        RectTransform& rect = object.AddBehaviour<RectTransform>();
        rect.anchoredPosition = position;
        rect.sizeDelta = size;
        object.AddBehaviour<Image>();
        Button& button = object.AddBehaviour<Button>();
        button.onClick.AddListener([this, name] { clicks.emplace_back(name); });
        SceneObject& label = scene().CreateObject("Label", &object);
        label.AddBehaviour<RectTransform>().Stretch();
        label.AddBehaviour<Text>().SetText(std::string("<b>") + name + "</b>");
        return button;
    }

    Scene& scene() { return engine.GetScene(); }

    Engine engine;
    SceneObject* panel = nullptr;
    CanvasGroup* group = nullptr;
    Button* okButton = nullptr;
    Button* backButton = nullptr;
    std::vector<std::string> clicks;
};

TEST_F(UIInteractionTest, PointerHitsTheTopmostAndRespectsGroupsAndRaycasters) {
    UIInput input(scene());
    input.Click({400, 300}); // both contain the centre; Back draws later
    input.Click({480, 300}); // only Ok
    // The panel has no Image or Text of its own, so this corner offers nothing to hit.
    input.Click({10, 10});   // nothing
    EXPECT_EQ(clicks, (std::vector<std::string>{"Back", "Ok"}));

    // Down on Back, up over Ok: no click.
    input.PointerDown({400, 300});
    input.PointerUp({480, 300});
    EXPECT_EQ(clicks.size(), 2u);

    group->interactable = false;
    input.Click({480, 300});
    EXPECT_EQ(clicks.size(), 2u);
    // Each switch is put back before the next check, so that every refusal has a single cause.
    group->interactable = true;

    group->blocksRaycasts = false;
    EXPECT_FALSE(input.IsPointerOverUI({480, 300}));
    group->blocksRaycasts = true;

    // With the raycaster off, the canvas takes no pointer hits although its buttons are still
    // active.
    scene().FindObject("Canvas")->GetBehaviour<GraphicRaycaster>()->SetEnabled(false);
    EXPECT_FALSE(input.IsPointerOverUI({480, 300}));
}

TEST_F(UIInteractionTest, DriverFindsClicksAndReads) {
    UIDriver driver(scene());
    // The driver returns the raw text with its markup, not the stripped form.
    EXPECT_EQ(driver.TextOf("Canvas/Panel/Ok/Label"), "<b>Ok</b>");
    EXPECT_TRUE(driver.IsActive("Canvas/Panel/Ok"));
    // Back lies over Ok's centre, yet Ok gets the click: the path picks the target, not the
    // drawing order.
    EXPECT_TRUE(driver.Click("Canvas/Panel/Ok"));
    EXPECT_EQ(clicks, std::vector<std::string>{"Ok"});

    okButton->interactable = false;
    EXPECT_FALSE(driver.IsInteractable("Canvas/Panel/Ok"));
    EXPECT_FALSE(driver.Click("Canvas/Panel/Ok"));
    okButton->interactable = true;

    panel->SetActive(false);
    // Only the panel was switched off, so the driver's answer takes the parents into account.
    EXPECT_FALSE(driver.IsActive("Canvas/Panel/Ok"));
    EXPECT_FALSE(driver.Click("Canvas/Panel/Ok"));
    EXPECT_EQ(driver.TextOf("Canvas/Panel/Back/Label"), "<b>Back</b>"); // hidden elements still read
    EXPECT_FALSE(driver.Click("Canvas/Nothing"));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(UIInteractionTest, ButtonMessagesReachTheirTarget) {
    Recorder& recorder = scene().CreateObject("Window").AddBehaviour<Recorder>();
    // An entry pairs a target object's handle with a message name, which Press delivers to that
    // object's OnMessage.
    okButton->onClickMessages.push_back({recorder.Object().Handle(), "Close"});
    EXPECT_TRUE(okButton->Press());
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Close"});
}

TEST_F(UIInteractionTest, DrawListIsBackToFrontWithGroupAlpha) {
    group->alpha = 0.5f;
    auto items = UIDrawList::Collect(scene());
    // Two buttons with an image and a label each make four items; the canvas and the panel draw
    // nothing themselves.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].kind, UIDrawItem::Kind::Image);
    EXPECT_EQ(items[0].object, scene().FindObject("Ok")->Handle());
    EXPECT_EQ(items[1].kind, UIDrawItem::Kind::Text);
    EXPECT_EQ(items[1].runs.at(0).text, "Ok");
    EXPECT_TRUE(items[1].runs.at(0).bold);
    EXPECT_FLOAT_EQ(items[0].color.a, 0.5f);
    // The rectangle is centred: (800 - 200) / 2 = 300 and (600 - 100) / 2 = 250.
    EXPECT_EQ(items[0].screenRect, (Rect{300, 250, 200, 100}));

    // A second canvas sorted above draws last.
    SceneObject& overlay = scene().CreateObject("Overlay");
    overlay.AddBehaviour<Canvas>().sortingOrder = 5;
    overlay.AddBehaviour<RectTransform>();
    SceneObject& cover = scene().CreateObject("Cover", &overlay);
    cover.AddBehaviour<RectTransform>().Stretch();
    cover.AddBehaviour<Image>();
    // Order 10 lifts the first canvas over the overlay's 5, so the cover is now the first item
    // collected and lies behind the rest.
    scene().FindObject("Canvas")->GetBehaviour<Canvas>()->sortingOrder = 10;
    items = UIDrawList::Collect(scene());
    EXPECT_EQ(items.front().object, cover.Handle());
}

TEST(UIAnimatorTest, ClipEndsSendTheirMessageAndTriggersMoveOn) {
    Engine engine;
    SceneObject& object = engine.GetScene().CreateObject("Window");
    Recorder& recorder = object.AddBehaviour<Recorder>();
    CanvasGroup& group = object.AddBehaviour<CanvasGroup>();
    UIAnimator& animator = object.AddBehaviour<UIAnimator>();
    // Each state gives its name, length in seconds, end message, start and end alpha, and the
    // triggers that lead to other states.
    animator.states = {
        {"Showing", 0.5f, "Shown!", 0.0f, 1.0f, {{"AnimationCompleted", "Idle"}}},
        {"Idle", 0.0f, "", -1.0f, -1.0f, {}},
        {"Hiding", 0.5f, "Hidden!", 1.0f, 0.0f, {}},
    };

    animator.Play("Showing");
    animator.Advance(0.0f); // zero steps never fire events
    EXPECT_FLOAT_EQ(group.alpha, 0.0f);
    animator.Advance(0.25f);
    // A quarter second of a half-second fade from 0 to 1 is halfway.
    EXPECT_FLOAT_EQ(group.alpha, 0.5f);
    EXPECT_TRUE(recorder.messages.empty());
    // This brings the state to 0.55 s, past its end at 0.5 s.
    animator.Advance(0.3f);
    EXPECT_EQ(recorder.messages, std::vector<std::string>{"Shown!"});
    animator.Advance(1.0f); // fires once per entry
    EXPECT_EQ(recorder.messages.size(), 1u);

    animator.SetTrigger("AnimationCompleted");
    // A zero step is enough to follow a trigger, and following it clears the trigger.
    animator.Advance(0.0f);
    EXPECT_TRUE(animator.IsInState("Idle"));
    EXPECT_FALSE(animator.GetTrigger(UIAnimator::StringToHash("AnimationCompleted")));

    // Playing another state replaces the running one: its end never fires.
    animator.Play("Hiding");
    animator.Advance(0.25f);
    animator.Play("Showing");
    animator.Advance(1.0f);
    EXPECT_EQ(recorder.messages, (std::vector<std::string>{"Shown!", "Shown!"}));

    // Ticks itself with unscaled time when the frame loop runs.
    animator.Play("Hiding");
    engine.GetTime().SetTimeScale(0.0f);
    // Forty frames make about 0.67 s, longer than the 0.5 s state, so the message arrives although
    // scaled time stands still.
    for (int i = 0; i < 40; ++i) engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(recorder.messages.back(), "Hidden!");
}

} // namespace
