// The small widgets: the animated button and the picture chosen by a key.
#include "host/audio/RecordingAudio.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Image.h"
#include "host/ui/UIAnimator.h"
#include "ui/widgets/AnimatedButton.h"
#include "ui/widgets/StringToSpriteBinding.h"

#include <gtest/gtest.h>

namespace {

using namespace Host;
using namespace Kestrine;

TEST(AnimatedButtonTest, TapsDuringTheClickAnimationReportOneClickAfterIt) {
    Engine engine;
    RecordingAudio audio;
    audio.Attach(engine);
    SceneObject& panel = engine.GetScene().CreateObject("Panel");
    auto& group = panel.AddBehaviour<CanvasGroup>();
    SceneObject& object = engine.GetScene().CreateObject("Button", &panel);
    auto& animator = object.AddBehaviour<UIAnimator>();
    UIAnimatorState idle, click;
    // The button learns of the end of its animation through the message named in the click state.
    // Without that message the click would never be reported and the button would stay blocked.
    idle.name = "Idle";
    click.name = AnimatedButton::ClickState;
    click.length = 0.25f;
    click.endMessage = "OnClickAnimationCompletedCallbeck";
    animator.states = {idle, click};
    animator.defaultState = "Idle";
    auto& button = object.AddBehaviour<AnimatedButton>();
    button.animator = object.GetHandle<UIAnimator>();
    int clicks = 0;
    button.onClick.AddListener([&] { ++clicks; });
    // One frame lets the animator settle in its default state before the first tap.
    engine.RunFrame(0.05);

    button.OnPointerClick({});
    engine.RunFrame(0.05);
    button.OnPointerClick({}); // during the animation: ignored
    EXPECT_EQ(clicks, 0);
    // With the frame above, these six make 0.35 s, past the clip's 0.25 s. The tap in between must
    // be dropped, not saved up, or a second click or sound would be counted.
    for (int i = 0; i < 6; ++i) engine.RunFrame(0.05);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(audio.PostCount("UI_BUTTON_CLICK"), 1);

    // A click cut short by hiding the button does not lock it.
    button.OnPointerClick({});
    // Hiding stops the animation before its end message, so the block has to be lifted by the
    // change of the object's state.
    object.SetActive(false);
    object.SetActive(true);
    EXPECT_FALSE(button.IsBlocked());

    // The group sits on the parent panel, so the button has to heed groups above it. Going back to
    // Idle first means a refusal cannot be put down to a click state still playing.
    group.interactable = false;
    animator.Play("Idle");
    button.OnPointerClick({});
    EXPECT_FALSE(button.IsBlocked());
}

TEST(StringToSpriteBindingTest, KeysPickTheirPictureAndASetSpriteDoesNotStick) {
    Engine engine;
    SceneObject& object = engine.GetScene().CreateObject("Icon");
    object.SetActive(false); // set up first, as a template is
    auto& image = object.AddBehaviour<Image>();
    auto& binding = object.AddBehaviour<StringToSpriteBinding>();
    binding.icon = object.GetHandle<Image>();
    binding.defaultSprite = "Sprites/Default";
    binding.icons = {{"KillPeopleTaskData", "Sprites/Exact"}, {"KillPeople", "Sprites/Kill"}, {"Car", "Sprites/Car"}};
    object.SetActive(true); // created: no key yet
    EXPECT_EQ(image.sprite, "Sprites/Default");

    struct Case {
        bool partial;
        std::optional<std::string> key;
        const char* sprite;
    };
    // Partial matching finds an entry's key anywhere inside the given one: "Car" stands in the
    // middle of "StealCarTaskData". "KillPeopleTaskData" contains two of the entries' keys, so the
    // order of the list decides.
    const Case cases[] = {
        {false, "KillPeople", "Sprites/Kill"},
        {false, "KillPeopleFast", "Sprites/Default"}, // exact only
        {true, "KillPeopleSlow", "Sprites/Kill"},
        {true, "KillPeopleTaskData", "Sprites/Exact"}, // the earlier entry first
        {true, "StealCarTaskData", "Sprites/Car"},
        {true, std::nullopt, "Sprites/Default"},
    };
    for (const Case& c : cases) {
        binding.partialMatching = c.partial;
        binding.SetValue(c.key);
        EXPECT_EQ(image.sprite, c.sprite) << c.key.value_or("(none)");
    }

    binding.SetValue(std::string("Car"));
    // A sprite set directly leaves the key as it was. If SetValue skipped a key equal to the last
    // one, the other picture would stay.
    binding.SetSprite("Sprites/Other");
    binding.SetValue(std::string("Car")); // the same key again brings its icon back
    EXPECT_EQ(image.sprite, "Sprites/Car");
}

} // namespace
