// The game's own window templates, loaded from the content folder.
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/render/RegisterRender.h"
#include "host/scene/Engine.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/GraphicRaycaster.h"
#include "host/ui/Screen.h"
#include "host/ui/UIDriver.h"
#include "services/RegisterServices.h"
#include "ui/RegisterUI.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "ui/windows/TransitionScreenUIWindow.h"

#include <gtest/gtest.h>

namespace {

using namespace Host;
using namespace Kestrine;

constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kRoot = "UISystem/UIRoot";
constexpr const char* kTransition = "UI/Windows/TransitionScreenUIWindow";
constexpr const char* kGameplay = "UI/Windows/GamePlayUIWindow";

// Built once and shared by all tests. Being static, it outlives every fixture's Resources, and it
// is complete before the first template is loaded, since behaviours are looked up in it by then.
BehaviourRegistry& Registry() {
    static BehaviourRegistry registry = [] {
        BehaviourRegistry made;
        RegisterUI(made);
        RegisterRenderBehaviours(made); // the HUD's effects, as the game registers them
        RegisterServices(made);         // the buttons' haptics and the offers' trackers
        return made;
    }();
    return registry;
}

class WindowContentTest : public testing::Test {
protected:
    void SetUp() override {
        Screen::Reset();
        // The scene's interface root: canvas, window holder and provider.
        LogCapture log;
        // Loading gives the template, and the scene gets a copy of it. One log capture spans both
        // steps, so a warning from either fails the set-up.
        SceneObject* root = resources.LoadTemplate(kRoot).Get();
        ASSERT_NE(root, nullptr) << log.Text();
        scene().Instantiate(*root);
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Text();
        // The provider is a behaviour of the root, so it can be asked for only after the copy is
        // in the scene. It needs the resources before it can show any window.
        provider = UIWindowsProvider::Instance();
        ASSERT_NE(provider, nullptr);
        provider->SetResources(resources);
    }
    void TearDown() override { Screen::Reset(); }

    void RunSeconds(double seconds) {
        // The division is cut to a whole number and one frame is added, so that at least the given
        // time passes: 0.125 s is 7.5 frames, cut to 7, and 8 are run.
        for (int i = 0; i < int(seconds / kFrame) + 1; ++i) engine.RunFrame(kFrame);
    }
    float AlphaOf(const char* path) { return CanvasGroup::EffectiveAlpha(*UIDriver(engine.GetScene()).Find(path)); }
    Scene& scene() { return engine.GetScene(); }

    // Must stay above the resources, which take its scene as they are built; members are built in
    // this order and destroyed in reverse.
    Engine engine;
    Resources resources{engine.GetScene(), ContentRoot(KESTRINE_CONTENT_DIR), Registry()};
    UIWindowsProvider* provider = nullptr;
};

TEST_F(WindowContentTest, EveryWindowTemplateLoadsWithoutWarnings) {
    const auto paths = resources.List(UIWindowsProvider::ResourcesWindowsPath);
    // Without a lower bound an empty or misplaced folder would give an empty list, and the loop
    // would pass without checking anything.
    ASSERT_GE(paths.size(), 2u);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // A new capture for each template keeps the warnings of one from being counted against the
        // next.
        LogCapture log;
        SceneObject* root = resources.LoadTemplate(path).Get();
        ASSERT_NE(root, nullptr) << log.Text();
        EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0) << log.Text();
        // Loaded by class name: the root carries the window of its file's name.
        bool named = false;
        for (UIWindowBase* window : root->GetBehaviours<UIWindowBase>())
            named = named || window->Type().name == Resources::AssetName(path);
        EXPECT_TRUE(named);
    }
}

TEST_F(WindowContentTest, StartUpWindowsShowFadeAndHandOver) {
    UIDriver driver(scene());
    int shown = 0, hidden = 0;
    auto parameters = std::make_shared<TransitionScreenUIWindow::TransitionScreenUIWindowParameters>([&] { ++shown; },
                                                                                                     [&] { ++hidden; });
    TransitionScreenUIWindow* transition = provider->ShowWindowSafe<TransitionScreenUIWindow>(false, parameters);
    ASSERT_NE(transition, nullptr);
    // The handle is taken while the window lives. After the fade-out the raw pointer is of no use,
    // but the handle can still tell that the object is gone.
    ObjectHandle transitionObject = transition->Object().Handle();
    EXPECT_TRUE(driver.IsActive(kTransition));
    EXPECT_EQ(driver.TextOf(std::string(kTransition) + "/Title"), "Loading...");
    const Rect cover = transition->Object().GetBehaviour<RectTransform>()->ScreenRect();
    EXPECT_EQ(cover.Size(), Vector2(Screen::Width(), Screen::Height())); // covers the whole screen
    EXPECT_FLOAT_EQ(AlphaOf(kTransition), 0.0f);
    EXPECT_FALSE(transition->Object().GetBehaviour<GraphicRaycaster>()->Enabled()); // touches off while it fades in

    // The fade-in is caught from both sides: the callback must not have come after the first wait
    // but must have come after the second, so loading never starts under a half-covered screen.
    RunSeconds(0.2);
    EXPECT_EQ(shown, 0);
    RunSeconds(0.05);
    EXPECT_EQ(shown, 1); // start-up loads from here
    EXPECT_FALSE(transition->IsShowing());
    EXPECT_FLOAT_EQ(AlphaOf(kTransition), 1.0f);
    EXPECT_TRUE(transition->Object().GetBehaviour<GraphicRaycaster>()->Enabled());

    // The gameplay window replaces it: the transition fades out and goes.
    GamePlayUIWindow* gameplay = provider->ShowWindowSafe<GamePlayUIWindow>(true);
    ASSERT_NE(gameplay, nullptr);
    EXPECT_TRUE(transition->IsHiding());
    // The provider drops the old window from its list as soon as the hide starts, although the
    // object stays in the scene until it has faded out.
    ASSERT_EQ(provider->currentShowingWindows.size(), 1u);
    EXPECT_EQ(provider->currentShowingWindows[0].Get(), gameplay);
    RunSeconds(0.125);
    EXPECT_GT(AlphaOf(kTransition), 0.0f);
    EXPECT_LT(AlphaOf(kTransition), 1.0f);
    EXPECT_EQ(hidden, 0);
    RunSeconds(0.25);
    // The first callback must not come again on the way out; the hide has one of its own, called
    // once when the fade is over.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_TRUE(transitionObject.IsDestroyed());
    EXPECT_EQ(driver.Find(kTransition), nullptr);
    EXPECT_TRUE(driver.IsActive(kGameplay));
    EXPECT_FLOAT_EQ(AlphaOf(kGameplay), 1.0f);

    // Shown again later, the transition is a fresh copy of the template.
    TransitionScreenUIWindow* again = provider->ShowWindowSafe<TransitionScreenUIWindow>(false, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->Object().Handle(), transitionObject);
}

} // namespace
