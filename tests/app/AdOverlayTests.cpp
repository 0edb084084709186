#include "app/AdOverlay.h"

#include "host/kit/Ombrix.h"
#include "host/scene/Engine.h"
#include "host/ui/Screen.h"
#include "host/ui/UIDriver.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

// The desktop's kit with its overlay following it every frame, as the
// windowed composition sets them up; ads last ten seconds unless closed.
struct DesktopAds {
    Host::Engine engine;
    Host::Ombrix kit{[] {
        Host::Ombrix::Settings settings;
        settings.adDurationSeconds = 10.0;
        settings.placements["ad_interstitial_stuck"].outcome = Host::AdOutcome::NeverCloses;
        return settings;
    }()};
    AdOverlay overlay{kit};
    Host::UIDriver driver{engine.GetScene()};

    DesktopAds() {
        Host::Screen::Reset();
        engine.AddStage(Host::FramePhase::Input, "AdOverlay",
                        [this](Host::Engine& e) { overlay.Update(e.GetScene()); });
    }
    ~DesktopAds() { Host::Screen::Reset(); }
    void Frame() {
        engine.RunFrame(1.0 / 60.0);
        kit.Tick(1.0 / 60.0);
    }
};

TEST(AdOverlay, NamesTheShownAdAndClosesItWhenThePlayerSaysSo) {
    DesktopAds ads;
    ads.Frame();
    EXPECT_EQ(ads.driver.Find(AdOverlay::kName), nullptr); // nothing until an ad shows

    int earned = -1;
    ASSERT_TRUE(ads.kit.ShowRewarded("ad_rewarded_resurrect", [&](bool e) { earned = e ? 1 : 0; }));
    ads.Frame();
    EXPECT_TRUE(ads.driver.IsActive("Ad Overlay/Panel"));
    EXPECT_EQ(ads.driver.TextOf("Ad Overlay/Panel/Title"), "Rewarded advertisement\nad_rewarded_resurrect");
    for (int i = 0; i < 120; ++i) ads.Frame();
    EXPECT_EQ(earned, -1); // two seconds in: still on

    ASSERT_TRUE(ads.driver.Click("Ad Overlay/Panel/Close"));
    EXPECT_EQ(earned, 1);
    ads.Frame();
    EXPECT_FALSE(ads.driver.IsActive("Ad Overlay/Panel"));

    ASSERT_TRUE(ads.kit.ShowInterstitial("ad_interstitial_stuck", [] {}));
    ads.Frame();
    EXPECT_TRUE(ads.driver.IsActive("Ad Overlay/Panel"));
    EXPECT_FALSE(ads.driver.IsActive("Ad Overlay/Panel/Close")); // no way out of this one
    EXPECT_NE(ads.driver.TextOf("Ad Overlay/Panel/Title")->find("never closes"), std::string::npos);
}

} // namespace
} // namespace Kestrine
