// The app services as the running game composes them: each case starts the
// start scene through the game's own start-up and frame order.
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/audio/RecordingAudio.h"
#include "host/haptics/Haptics.h"
#include "host/log/Log.h"
#include "host/render/RenderSettings.h"
#include "host/scene/SceneObject.h"
#include "host/ui/UIDriver.h"
#include "tests/support/StartScene.h"
#include "ui/UIWindowsProvider.h"

#include <gtest/gtest.h>

#include <string>

namespace Kestrine {
namespace {

// The number of frames is cut to a whole number, so the time covered can fall short by up to a
// frame, and a wait measured with it needs some room to spare.
void RunFor(Host::AppContext& app, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds / Host::Engine::kDefaultHeadlessDelta); ++i)
        app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
}

// Each search resumes one character after the last match, so overlapping matches count too: "aa"
// occurs twice in "aaa". An empty search text would match at each position and once more at the
// end.
int Occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// Runs no frames of its own before reading, so the values have to be in place once the start scene
// is up.
TEST(ServicesLive, TheCitysLightSettingsGiveTheSceneItsAmbientAndFogAtLoad) {
    Testing::WithStartScene([](Host::AppContext& app) {
        const Host::RenderSettings* render = app.engine.GetScene().Tracked<Host::RenderSettings>().First();
        ASSERT_NE(render, nullptr);
        const Host::RenderSettingsData& s = render->values;
        EXPECT_TRUE(s.fog);
        EXPECT_EQ(s.fogMode, Host::FogMode::Linear);
        // Linear fog begins at the start distance and is complete at the end distance, so at 110
        // it covers half. The background checked below has the fog's colour, and whatever lies
        // beyond 160 blends into it.
        EXPECT_FLOAT_EQ(s.fogStartDistance, 60);
        EXPECT_FLOAT_EQ(s.fogEndDistance, 160);
        EXPECT_EQ(s.fogColor, Host::Color(0.62f, 0.76f, 0.9f, 1));
        EXPECT_EQ(s.ambientMode, Host::AmbientMode::Flat);
        EXPECT_EQ(s.ambientLight, Host::Color(0.45f, 0.47f, 0.52f, 1));
        EXPECT_EQ(s.background, Host::Color(0.62f, 0.76f, 0.9f, 1)); // the scene's own
    });
}

TEST(ServicesLive, PedestriansTalkNowAndThen) {
    Testing::WithStartScene([](Host::AppContext& app) {
        // The cast gives null if the scene has no audio or another kind of it, and the assertion
        // then stops the test before the pointer is used.
        auto* audio = dynamic_cast<Host::RecordingAudio*>(Host::Audio::Find(app.engine.GetScene()));
        ASSERT_NE(audio, nullptr);
        // Talking may have begun during start-up, so only the growth from here on counts, and the
        // exact number is left open.
        const int64_t before = audio->PostCount("npc_talking");
        RunFor(app, 12.0); // past the longest wait
        EXPECT_GT(audio->PostCount("npc_talking"), before);
    });
}

TEST(ServicesLive, TheGameOverScreenReportsItsOfferOnceAndItsButtonsVibrate) {
    Testing::WithStartScene([](Host::AppContext& app) {
        // Capturing starts before the event is raised, so that the offer's first report is in the
        // text.
        Host::LogCapture log;
        Host::Haptics* haptics = Host::Haptics::Find(app.engine.GetScene());
        ASSERT_NE(haptics, nullptr);
        haptics->SetEnabled(true); // the player switched vibration on
        // Wasted decides which offer the screen shows: the resurrect one is reported, the police
        // one is not.
        ServiceLocator::Get<EventBus>()->NewEventSingleton<GameOverEvent>().Wasted = true;
        RunFor(app, 1.5);
        EXPECT_EQ(Occurrences(log.Text(), "Pacement: ad_rewarded_resurrect"), 1) << log.Text();
        EXPECT_EQ(Occurrences(log.Text(), "Pacement: ad_rewarded_pay_police"), 0); // hidden when wasted
        RunFor(app, 1.0);
        EXPECT_EQ(Occurrences(log.Text(), "Pacement: ad_rewarded_resurrect"), 1); // still visible: no second report

        UIWindowsProvider* provider = ServiceLocator::Get<UIWindowsProvider>();
        // The path is asked of the windows holder, so the test does not depend on where in the
        // scene the windows are kept.
        const std::string windows = provider->windowsHolderTransform.Get()->Object().Path();
        Host::UIDriver driver(app.engine.GetScene());
        // Counted just before the click, since earlier lines may hold the same text. No frame runs
        // between the click and the next count, so the vibration has to be logged within the click
        // itself.
        const int before = Occurrences(log.Text(), "haptic MediumImpact");
        ASSERT_TRUE(driver.Click(windows + "/GameOverScreenUIWindow/Buttons/Continue"));
        EXPECT_EQ(Occurrences(log.Text(), "haptic MediumImpact"), before + 1) << log.Text();
    });
}

} // namespace
} // namespace Kestrine
