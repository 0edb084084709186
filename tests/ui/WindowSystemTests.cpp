/*
 * Runs the window provider inside a small engine, with templates built in code, and checks how
 * windows open, close, replace each other and take input. The fixture builds a canvas with a
 * holder for the windows, then gives the provider a loader that looks paths up in the fixture's
 * own map. Tests ask the provider for a window by class and step the engine in fixed frames until
 * a clip has ended. Results are read from the window, from the provider's lists and from object
 * handles, which can still be asked once the window itself is gone.
 */
#include "host/input/InputModule.h"
#include "host/log/Log.h"
#include "host/scene/Engine.h"
#include "host/ui/Button.h"
#include "host/ui/Canvas.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/Image.h"
#include "host/ui/Screen.h"
#include "host/ui/UIDriver.h"
#include "ui/UIWindowsProvider.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

// Window classes are found by name, so they live in a named namespace.
namespace WindowTests {

using namespace Host;
using Kestrine::UIWindowBase;
using Kestrine::UIWindowParameters;
using Kestrine::UIWindowsProvider;

// Records what reaches the window, so a test can tell a new show from an old one. Its Close
// message goes back through the provider, which takes the window off its lists as well as starting
// the hide.
class TestWindow : public UIWindowBase {
public:
    struct Parameters : UIWindowParameters {
        int value = 0;
    };
    int shows = 0;
    // Stays -1 until a show brings parameters of this window's own type.
    int lastValue = -1;
    int backClicks = 0;

    void OnBackButtonClicked() override { ++backClicks; }

    void Show(std::shared_ptr<UIWindowParameters> parameters) override {
        UIWindowBase::Show(parameters);
        ++shows;
        // The cast gives null both for no parameters and for those of another window. The value
        // then falls back to -1 and does not keep the number of an earlier show.
        auto typed = std::dynamic_pointer_cast<Parameters>(parameters);
        lastValue = typed ? typed->value : -1;
    }
    bool OnMessage(std::string_view name, const std::any& argument) override {
        if (name == "Close") {
            UIWindowsProvider::Instance()->HideWindowSafe<TestWindow>();
            return true;
        }
        // Other messages must still reach the base class, or this override would swallow them.
        return UIWindowBase::OnMessage(name, argument);
    }
};
class OtherWindow : public UIWindowBase {};
// A TestWindow by inheritance, so a lookup that accepted subclasses would confuse the two.
class DerivedWindow : public TestWindow {};
// SetUp makes no template for this class, so loading it fails.
class MissingWindow : public UIWindowBase {};

} // namespace WindowTests

namespace {

using namespace Host;
using namespace WindowTests;

// Length in seconds of both the show and the hide clip; tests wait this long for either to end.
constexpr float kClip = 0.25f;
constexpr double kFrame = 1.0 / 60.0;

class WindowSystemTest : public testing::Test {
protected:
    void SetUp() override {
        // The screen is reset by a static call, not through the fixture's engine, so it is put
        // back before and after each test.
        Screen::Reset();
        SceneObject& canvas = scene().CreateObject("Canvas");
        canvas.AddBehaviour<Canvas>();
        canvas.AddBehaviour<RectTransform>();
        canvas.AddBehaviour<GraphicRaycaster>();
        SceneObject& holder = scene().CreateObject("Windows", &canvas);
        holder.AddBehaviour<RectTransform>().Stretch();
        provider = &scene().CreateObject("UI").AddBehaviour<UIWindowsProvider>();
        provider->windowsHolderTransform = holder.GetHandle<RectTransform>();
        // The map is searched at each call, so templates added after this line are found too. An
        // unknown path gives an empty handle, which is how a missing window comes about.
        provider->SetTemplateLoader([this](std::string_view path) {
            auto it = templates.find(std::string(path));
            return it == templates.end() ? ObjectHandle{} : it->second;
        });
        MakeTemplate<TestWindow>("TestWindow");
        MakeTemplate<OtherWindow>("OtherWindow");
        MakeTemplate<DerivedWindow>("DerivedWindow");
    }
    void TearDown() override { Screen::Reset(); }

    // Builds a template the loader can hand out: a stretched root with its animator and window
    // class, and one button below it. The name must equal the class name, because the provider's
    // path ends in it.
    template <class T>
    void MakeTemplate(const std::string& name) {
        SceneObject& root = scene().CreateTemplate(name);
        root.AddBehaviour<RectTransform>().Stretch();
        root.AddBehaviour<GraphicRaycaster>();
        UIAnimator& animator = root.AddBehaviour<UIAnimator>();
        // Showing and Hiding last one clip each and name the callback that reports their end.
        // Showing moves on to Shown by AnimationCompleted, while Hiding leads to no further state.
        animator.states = {
            {"Showing", kClip, "OnWindowShownAnimationCallback", -1, -1, {{"AnimationCompleted", "Shown"}}},
            {"Shown", 0.0f, "", -1, -1, {}},
            {"Hiding", kClip, "OnWindowHiddenAnimationCallback", -1, -1, {}},
        };
        root.AddBehaviour<T>();
        SceneObject& ok = scene().CreateObject("Ok", &root);
        ok.AddBehaviour<RectTransform>();
        ok.AddBehaviour<Image>();
        // A click sends Close to the root, where the window class sits; TestWindow and its
        // subclass answer it by hiding.
        ok.AddBehaviour<Button>().onClickMessages.push_back({root.Handle(), "Close"});
        templates["UISystem/Windows/" + name] = root.Handle();
    }

    void RunSeconds(double seconds) {
        // The division is cut to a whole number, so one more frame makes sure the time has passed:
        // 0.25 s gives 15 frames and runs 16.
        for (int i = 0; i < int(seconds / kFrame) + 1; ++i) engine.RunFrame(kFrame);
    }
    // The cast lets the size be compared with plain int literals without mixing signed and
    // unsigned.
    int CountOf(const std::vector<ComponentHandle<UIWindowBase>>& list) const { return int(list.size()); }
    Scene& scene() { return engine.GetScene(); }

    Engine engine;
    UIWindowsProvider* provider = nullptr;
    std::map<std::string, ObjectHandle> templates;
};

TEST_F(WindowSystemTest, ShowHideAndDestroyAfterHideThroughTheDriver) {
    UIDriver driver(scene());
    const char* ok = "Canvas/Windows/TestWindow/Ok";
    ObjectHandle previous;
    // Ten rounds would show windows or cache entries piling up, which a single round could not.
    for (int round = 0; round < 10; ++round) {
        auto parameters = std::make_shared<TestWindow::Parameters>();
        parameters->value = round;
        TestWindow* window = provider->ShowWindowSafe<TestWindow>(true, parameters);
        ASSERT_NE(window, nullptr);
        // Keep the handle, not the pointer, for the check after the hide: by then the window is
        // destroyed.
        ObjectHandle handle = window->Object().Handle();
        EXPECT_NE(handle, previous); // each opening after a close loads a fresh copy
        EXPECT_EQ(window->lastValue, round);
        EXPECT_TRUE(window->IsShowing());
        EXPECT_TRUE(driver.IsActive(ok));
        EXPECT_FALSE(driver.IsInteractable(ok)); // touches off while the show plays
        EXPECT_FALSE(driver.Click(ok));

        RunSeconds(kClip);
        EXPECT_FALSE(window->IsShowing());
        EXPECT_TRUE(driver.IsInteractable(ok));
        EXPECT_LE(CountOf(provider->loadedWindowsCache), 1);

        ASSERT_TRUE(driver.Click(ok)); // bound to the window's Close
        EXPECT_TRUE(window->IsHiding());
        EXPECT_FALSE(driver.IsInteractable(ok));
        // The window leaves both lists as soon as the hide starts, though its object lives until
        // the clip ends.
        EXPECT_EQ(CountOf(provider->currentShowingWindows), 0);
        EXPECT_EQ(CountOf(provider->loadedWindowsCache), 0);

        RunSeconds(kClip);
        EXPECT_TRUE(handle.IsDestroyed());
        EXPECT_EQ(driver.Find(ok), nullptr);
        previous = handle;
    }
}

TEST_F(WindowSystemTest, MissingTemplateLogsAndShowsNothing) {
    // Gives the failing call below something it could wrongly hide, since that call asks for the
    // others to be hidden.
    OtherWindow* other = provider->ShowWindowSafe<OtherWindow>(false, nullptr);
    ASSERT_NE(other, nullptr);
    LogCapture log;
    EXPECT_EQ(provider->ShowWindowSafe<MissingWindow>(true, nullptr), nullptr);
    EXPECT_TRUE(log.Contains("Cant find window UISystem/Windows/MissingWindow")) << log.Text();
    // The showing window stays: the screen is not left empty.
    EXPECT_FALSE(other->IsHiding());
    EXPECT_EQ(CountOf(provider->currentShowingWindows), 1);
    provider->HideWindowSafe<MissingWindow>(); // nothing showing of that class: no error
    // The one error is the failed load, so the hide of a class that is not showing added none.
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(WindowSystemTest, ShowingAgainWhileHidingEndsShownAndHidesNextTime) {
    // The second pass starts clean, because the first ends with its window destroyed.
    for (bool waitForShown : {true, false}) {
        SCOPED_TRACE(waitForShown ? "re-shown when shown" : "re-shown while its show plays");
        TestWindow* window = provider->ShowWindowSafe<TestWindow>(true, nullptr);
        if (waitForShown) RunSeconds(kClip);
        auto parameters = std::make_shared<TestWindow::Parameters>();
        parameters->value = 7;
        // Hide-others includes the window itself: its hide starts and is replaced by the show.
        EXPECT_EQ(provider->ShowWindowSafe<TestWindow>(true, parameters), window);
        EXPECT_EQ(window->lastValue, 7);
        EXPECT_FALSE(window->IsHiding());
        // Twice the clip leaves time for the replaced hide to end as well. If it still took
        // effect, the window would be destroyed by now and the handle check would fail.
        RunSeconds(2 * kClip);
        ASSERT_TRUE(window->Object().Handle().IsAlive());
        EXPECT_TRUE(window->Object().ActiveInHierarchy());
        EXPECT_FALSE(window->IsShowing());
        // Showing the same window again must not list it twice.
        EXPECT_EQ(CountOf(provider->currentShowingWindows), 1);

        ObjectHandle handle = window->Object().Handle();
        provider->HideWindowSafe<TestWindow>();
        EXPECT_TRUE(window->IsHiding());
        RunSeconds(kClip);
        EXPECT_TRUE(handle.IsDestroyed());
    }
}

TEST_F(WindowSystemTest, ClassesMatchExactlyAndHideOthersIsOptional) {
    DerivedWindow* derived = provider->ShowWindowSafe<DerivedWindow>(false, nullptr);
    OtherWindow* other = provider->ShowWindowSafe<OtherWindow>(false, nullptr);
    TestWindow* test = provider->ShowWindowSafe<TestWindow>(false, nullptr);
    ASSERT_TRUE(derived && other && test);
    EXPECT_NE(static_cast<TestWindow*>(derived), test);
    ASSERT_EQ(CountOf(provider->currentShowingWindows), 3);
    // Windows are listed in the order shown: derived, other, then test at index 2.
    EXPECT_EQ(provider->currentShowingWindows[2].Get(), test);

    provider->HideWindowSafe<TestWindow>();
    EXPECT_TRUE(test->IsHiding());
    EXPECT_FALSE(derived->IsHiding());

    TestWindow* found = nullptr;
    // The DerivedWindow is still showing here, and it must not be returned for its base class.
    EXPECT_FALSE(provider->TryGetShowingWindow(found));
    // This window is already showing, so the call keeps the same instance and only hides the rest.
    provider->ShowWindowSafe<OtherWindow>(true, nullptr);
    EXPECT_TRUE(derived->IsHiding());
    ASSERT_EQ(CountOf(provider->currentShowingWindows), 1);
    EXPECT_EQ(provider->currentShowingWindows[0].Get(), other);
}

TEST_F(WindowSystemTest, BackKeyReachesAWindowOnceWhileItsInputIsOn) {
    Input& input = InputModule::Install(engine).Input();
    TestWindow* window = provider->ShowWindowSafe<TestWindow>(false, nullptr);
    // Queues at most one event, runs one frame and returns the total of clicks so far, not those
    // of that frame.
    const auto frameWith = [&](std::optional<InputEvent> event) {
        if (event) input.Queue(*event);
        engine.RunFrame(kFrame);
        return window->backClicks;
    };
    EXPECT_EQ(frameWith(std::nullopt), 0);
    EXPECT_EQ(frameWith(InputEvent::KeyDown(Key::Enter)), 0);
    EXPECT_EQ(frameWith(InputEvent::KeyDown(Key::Escape)), 1);
    EXPECT_EQ(frameWith(std::nullopt), 1); // held is not a new press
    EXPECT_EQ(frameWith(InputEvent::KeyUp(Key::Escape)), 1);
    window->isInputEnabled(false);
    // Escape was released above, so this is a new press, and the count stays at 1 only because
    // input is off.
    EXPECT_EQ(frameWith(InputEvent::KeyDown(Key::Escape)), 1);
}

} // namespace
