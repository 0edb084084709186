/*
 * Tests the tracker that tells the ads service when a rewarded offer comes into view. The fixture
 * registers a recorder as the ads service; the tests then change the alpha of the image or of its
 * canvas group, run frames and read what was reported. A report belongs to the change from hidden
 * to visible, not to being visible, and the state last seen outlives a disable, so the order of
 * alpha changes, frames and enabling matters.
 */
#include "services/ads/RewardedPlacementVisibilityTracker.h"

#include "core/ads/IAdsService.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/CanvasGroup.h"
#include "host/ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Kestrine {
namespace {

// Records the offers shown; everything else does nothing.
class OfferRecorder final : public IAdsService {
public:
    std::vector<std::pair<EAdPlacement, std::string>> shown;
    void Initialize() override {}
    int AddRewardedShown(std::function<void(EAdPlacement)>) override { return 0; }
    void RemoveRewardedShown(int) override {}
    void ToggleBannerAd(bool) override {}
    void ShowInterstitial(EAdPlacement, std::function<void()>) override {}
    bool IsRewardedReady(EAdPlacement) override { return true; }
    bool IsInterstitialReady(EAdPlacement) override { return true; }
    void OnRewardOfferShow(EAdPlacement placement, std::string_view extraData) override {
        // The extra data arrives as a view, so a string of its own is kept for the later
        // comparison.
        shown.emplace_back(placement, std::string(extraData));
    }
    void ShowRewarded(std::function<void(EAdViewResult)>, EAdPlacement) override {}
    void SetBannerActive(bool) override {}
    void SetInterstitialsActive(bool) override {}
};

// An offer's image under a canvas group; a frame is just over a check apart.
struct Offer {
    Host::Engine engine;
    OfferRecorder ads;
    Host::SceneObject& panel = engine.GetScene().CreateObject("Panel", nullptr, false);
    Host::CanvasGroup& group = panel.AddBehaviour<Host::CanvasGroup>();
    Host::SceneObject& button = engine.GetScene().CreateObject("Button", &panel);
    Host::Image& image = button.AddBehaviour<Host::Image>();
    RewardedPlacementVisibilityTracker* tracker = nullptr;

    Offer() {
        // Drops whatever is still registered before the recorder goes in. The tracker is added
        // after both steps, so that the service is in place by the time it exists.
        ServiceLocator::Clear();
        ServiceLocator::Reg<IAdsService>(&ads);
        engine.GetScene().SetRethrow(true);
        engine.Tasks().SetRethrow(true);
        tracker = &button.AddBehaviour<RewardedPlacementVisibilityTracker>();
        tracker->_placement = EAdPlacement::RewardedRefillAmmo;
        tracker->_imageChecker = button.GetHandle<Host::Image>();
    }
    // The destructor body runs before the members are destroyed, so the locator does not keep a
    // pointer to a recorder that is gone.
    ~Offer() { ServiceLocator::Clear(); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine.RunFrame(0.125);
    }
};

TEST(RewardedPlacementVisibilityTracker, ReportsEachRiseAboveNineTenthsOnce) {
    Offer offer;
    // Hidden before the panel becomes active, so that the first check does not already count as a
    // rise.
    offer.image.color.a = 0.0f;
    offer.panel.SetActive(true);
    // A fade in: 0.9 itself is not visible, the first check above it reports.
    for (const float alpha : {0.3f, 0.6f, 0.9f, 0.95f, 1.0f, 1.0f}) {
        offer.image.color.a = alpha;
        offer.Frames(1);
    }
    // The report comes from the step to 0.95; the two checks at 1.0 find the offer already visible
    // and add nothing.
    ASSERT_EQ(offer.ads.shown.size(), 1u);
    EXPECT_EQ(offer.ads.shown[0].first, EAdPlacement::RewardedRefillAmmo);
    EXPECT_TRUE(offer.tracker->IsVisible());

    // Fully shown but under a half-faded group: hidden; back up: once more.
    offer.group.alpha = 0.5f;
    // The image itself still has alpha 1, so it is the group's 0.5 that takes the offer below the
    // limit.
    offer.Frames(2);
    EXPECT_FALSE(offer.tracker->IsVisible());
    offer.group.alpha = 1.0f;
    // Set before the frames that notice the rise, because the text is handed over with the report.
    offer.tracker->SetExtraData("second look");
    offer.Frames(3);
    ASSERT_EQ(offer.ads.shown.size(), 2u);
    EXPECT_EQ(offer.ads.shown[1].second, "second look");
}

TEST(RewardedPlacementVisibilityTracker, ADisableKeepsWhatItLastSaw) {
    Offer offer;
    offer.panel.SetActive(true);
    // The image keeps its default colour, which is opaque enough to count as visible from the
    // start.
    offer.Frames(2);
    ASSERT_EQ(offer.ads.shown.size(), 1u);
    offer.tracker->SetEnabled(false);
    // The whole dip happens while the tracker is off. The alpha is back at 1 before it is switched
    // on again; otherwise its next check would see the offer hidden and a second report would
    // follow.
    offer.image.color.a = 0.0f;
    offer.Frames(3);
    EXPECT_TRUE(offer.tracker->IsVisible()); // no checks while disabled
    offer.image.color.a = 1.0f;
    offer.tracker->SetEnabled(true);
    offer.Frames(3);
    EXPECT_EQ(offer.ads.shown.size(), 1u); // still visible: not a new rise
    offer.image.color.a = 0.0f;
    // The same dip with the checks running: these frames see the offer hidden, so the return to 1
    // is a new rise and makes the second report.
    offer.Frames(2);
    offer.image.color.a = 1.0f;
    offer.Frames(2);
    EXPECT_EQ(offer.ads.shown.size(), 2u);
}

} // namespace
} // namespace Kestrine
