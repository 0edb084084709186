/*
 * Exercises the ad service against a scripted kit that can close, refuse or never finish an ad.
 * The fixture registers the sound controller, the service and its config providers in the global
 * service locator, initialises them together and runs one frame so that the waits for the kit
 * complete. Tests then make a request, advance the kit and the engine in step, and compare
 * callbacks with the sound events posted. The silence and restore counts are running totals, so a
 * second restore shows up as a higher number.
 */
#include "services/ads/AdsService.h"

#include "host/audio/RecordingAudio.h"
#include "host/kit/ScriptedOmbrix.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "services/ads/InterstitialsModeProvider.h"
#include "services/ads/RemoteAdsConfigProvider.h"
#include "services/sound/SoundController.h"
#include "services/sound/SoundIds.h"

#include "tests/services/SettingsStore.h"

#include <gtest/gtest.h>

namespace Kestrine {
namespace {

using Host::AdOutcome;
using Host::ScriptedOmbrix;

// The ad service as start-up wires it, over a scripted kit: the sound
// controller, the remote mode provider and the service, initialised in order.
struct AdsGame {
    // Members are destroyed in reverse order, so the engine and the kit outlive the services that
    // were built with references to them.
    Host::Engine engine;
    Host::RecordingAudio audio;
    Testing::SettingsStore settings;
    ScriptedOmbrix kit;
    SoundController* sounds = nullptr;
    std::unique_ptr<RemoteAdsConfigProvider> remote;
    std::unique_ptr<InterstitialsModeProvider> mode;
    std::unique_ptr<AdsService> ads;

    explicit AdsGame(const std::string& remoteAds = {}) {
        // The locator is global, so registrations left by another test are dropped first.
        ServiceLocator::Clear();
        engine.GetScene().SetRethrow(true);
        audio.Attach(engine);
        // Empty text sets no remote config at all. Other text is pasted in unquoted, which lets a
        // case break the whole JSON document on purpose.
        if (!remoteAds.empty()) kit.SetRemoteConfigJson(R"({"ads": )" + remoteAds + "}");
        // Inactive until the record is given: the controller reads it when it wakes.
        Host::SceneObject& object = engine.GetScene().CreateObject("SoundController", nullptr, false);
        sounds = &object.AddBehaviour<SoundController>();
        sounds->UseSettings(settings.Settings());
        object.SetActive(true);
        ServiceLocator::Reg<SoundController>(sounds);
        ads = std::make_unique<AdsService>(kit, engine.GetScene());
        ServiceLocator::Reg<IAdsService>(ads.get());
        remote = std::make_unique<RemoteAdsConfigProvider>(kit);
        ServiceLocator::Reg<RemoteAdsConfigProvider>(remote.get());
        mode = std::make_unique<InterstitialsModeProvider>(kit, engine.GetScene());
        ServiceLocator::Reg<InterstitialsModeProvider>(mode.get());
        // Runs only after every service is registered, so that any of them can be looked up during
        // initialisation.
        ServiceLocator::InitializeServices();
        Frame(); // the waits for the kit see it ready
    }
    // Clears the locator before the members go, so it never holds pointers to destroyed services.
    ~AdsGame() { ServiceLocator::Clear(); }

    // Ticks the kit before the engine, so an ad that closes in a frame reports it before that
    // frame's engine update.
    void Frame(int count = 1, double delta = 1.0 / 60.0) {
        for (int i = 0; i < count; ++i) {
            kit.Tick(delta);
            engine.RunFrame(delta);
        }
    }
    int64_t Silenced() const { return audio.PostCount(SoundEventIds::MASTER_VOLUME_SILENCE); }
    int64_t Restored() const { return audio.PostCount(SoundEventIds::MASTER_VOLUME_RESET); }
};

TEST(AdsService, InterstitialGatingByModeAndSwitch) {
    struct Case {
        const char* remote; // the kit's "ads" entry
        bool active;        // SetInterstitialsActive
        EAdPlacement placement;
        bool ready;
        bool kitAsked;
    };
    // Without a remote mode, timed interstitials are held back while the quest and death ones
    // pass. Mode 1, which may also be given by name, turns this round.
    const Case cases[] = {
        {"", true, EAdPlacement::InterstitialByTime, false, false},
        {"", true, EAdPlacement::InterstitialQuestDone, true, true},
        {"", true, EAdPlacement::InterstitialPlayerDied, true, true},
        {R"({"InterstitialsMode": 1})", true, EAdPlacement::InterstitialByTime, true, true},
        {R"({"InterstitialsMode": 1})", true, EAdPlacement::InterstitialQuestDone, false, false},
        {R"({"InterstitialsMode": 1})", true, EAdPlacement::InterstitialQuestFailed, false, false},
        {R"({"InterstitialsMode": 1})", true, EAdPlacement::InterstitialPlayerDied, false, false},
        {R"({"InterstitialsMode": "ByTime"})", true, EAdPlacement::InterstitialQuestDone, false, false},
        {R"({"InterstitialsMode": 7})", true, EAdPlacement::InterstitialByTime, true, true}, // blocks nothing
        {R"("not json)", true, EAdPlacement::InterstitialByTime, false, false},              // Default
        {"", false, EAdPlacement::InterstitialQuestDone, false, false},
        {"", true, EAdPlacement::RewardedResurrect, true, true}, // never blocked
    };
    for (const Case& c : cases) {
        AdsGame game(c.remote);
        game.ads->SetInterstitialsActive(c.active);
        EXPECT_EQ(game.ads->IsInterstitialReady(c.placement), c.ready) << c.remote << " " << int(c.placement);
        // A blocked placement is turned down before the kit is asked, so the count separates the
        // service's own refusal from the kit's.
        EXPECT_EQ(game.kit.CountAdCalls("interstitial_available"), c.kitAsked ? 1 : 0) << c.remote;
    }
}

TEST(AdsService, InterstitialCallsBackOnceWhateverTheKitDoes) {
    struct Case {
        const char* name;
        ScriptedOmbrix::Answer answer;
        int callbacksNow;
        int callbacksLater;
        int restoredNow;
    };
    // The default answer closes the ad inside the show call. The second row both closes and
    // returns false, which must not lead to two callbacks, and a refused ad still calls back
    // although nothing was shown.
    const Case cases[] = {
        {"closes inside the call", {}, 1, 1, 1},
        {"closes inside, then says false", {.returns = false}, 1, 1, 1},
        {"refused", {.outcome = AdOutcome::Refused}, 1, 1, 1},
        {"closes after frames", {.close = ScriptedOmbrix::Close::AfterFrames, .frames = 3}, 0, 1, 0},
        {"never closes", {.close = ScriptedOmbrix::Close::Never}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        AdsGame game;
        game.kit.QueueAnswer("ad_interstitial_quest_done", c.answer);
        int callbacks = 0;
        game.ads->ShowInterstitial(EAdPlacement::InterstitialQuestDone, [&] { ++callbacks; });
        EXPECT_EQ(callbacks, c.callbacksNow) << c.name;
        EXPECT_EQ(game.Silenced(), 1) << c.name;
        EXPECT_EQ(game.Restored(), c.restoredNow) << c.name;
        // Five frames get past the three-frame close but last only about 0.08 s, far too short for
        // the audio safety timer.
        game.Frame(5);
        EXPECT_EQ(callbacks, c.callbacksLater) << c.name;
        // Restores match callbacks one for one, so the same column serves for both.
        EXPECT_EQ(game.Restored(), c.callbacksLater) << c.name;
    }

    AdsGame off;
    off.ads->SetInterstitialsActive(false);
    int callbacks = 0;
    off.ads->ShowInterstitial(EAdPlacement::InterstitialQuestDone, [&] { ++callbacks; });
    // With interstitials off the callback still runs, so a caller waiting on it carries on, but
    // the audio is left alone and the kit isn't asked.
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(off.Silenced(), 0);
    EXPECT_EQ(off.kit.CountAdCalls("show_interstitial"), 0);
}

TEST(AdsService, RewardedResultsAndTheShownEvent) {
    struct Case {
        const char* name;
        ScriptedOmbrix::Answer answer;
        std::vector<EAdViewResult> results;
    };
    // An ad that can't be shown gives Failed, while one that never closes gives no result at all.
    const Case cases[] = {
        {"viewed", {}, {EAdViewResult::Viewed}},
        {"skipped", {.outcome = AdOutcome::Skipped}, {EAdViewResult::Skipped}},
        {"refused fails at once", {.outcome = AdOutcome::Refused}, {EAdViewResult::Failed}},
        {"unavailable fails at once", {.available = false}, {EAdViewResult::Failed}},
        {"never closes", {.close = ScriptedOmbrix::Close::Never}, {}},
    };
    for (const Case& c : cases) {
        AdsGame game;
        game.kit.QueueAnswer("ad_rewarded_resurrect", c.answer);
        std::vector<EAdViewResult> results;
        // Read inside the callback, because a count taken afterwards couldn't tell which came
        // first.
        int64_t restoredAtCallback = -1;
        int shown = 0;
        game.ads->AddRewardedShown([&](EAdPlacement p) {
            EXPECT_EQ(p, EAdPlacement::RewardedResurrect);
            ++shown;
        });
        game.ads->ShowRewarded(
            [&](EAdViewResult r) {
                results.push_back(r);
                restoredAtCallback = game.Restored();
            },
            EAdPlacement::RewardedResurrect);
        game.Frame(3);
        EXPECT_EQ(results, c.results) << c.name;
        // The event fires for every row, even the refused and unavailable ones, so it marks the
        // request and not an ad that was watched.
        EXPECT_EQ(shown, 1) << c.name;
        if (!results.empty()) {
            EXPECT_EQ(restoredAtCallback, 1) << c.name << ": the audio is back before the caller hears";
        }
    }
}

TEST(AdsService, AudioSafetyTimerRunsOnRealTime) {
    AdsGame game;
    game.engine.GetTime().SetTimeScale(0.0f); // a window is open
    // The ad never closes, so only the timer can bring the audio back.
    game.kit.DefaultAnswer().close = ScriptedOmbrix::Close::Never;
    game.ads->ShowRewarded({}, EAdPlacement::RewardedResurrect);
    // 76 frames of 0.25 s make 19 s, just short of the limit; the next 8 bring it to 21 s.
    game.Frame(19 * 4, 0.25);
    EXPECT_EQ(game.Restored(), 0);
    game.Frame(8, 0.25);
    EXPECT_EQ(game.Restored(), 1); // 20 s of real time at time scale 0

    // A second ad restarts the timer; a late close restores once more, the timer never after it.
    game.kit.DefaultAnswer() = {.close = ScriptedOmbrix::Close::AfterFrames, .frames = 4 * 25};
    game.ads->ShowInterstitial(EAdPlacement::InterstitialQuestDone, {});
    game.Frame(4 * 10, 0.25);
    game.ads->ShowInterstitial(EAdPlacement::InterstitialQuestFailed, {});
    // The first ad's timer would have run out at 20 s, had the second ad not restarted it at 10 s.
    // The count thus goes from 1 to 2 through the close alone.
    game.Frame(4 * 15, 0.25); // 25 s after the first: its close comes; 15 s after the second
    EXPECT_EQ(game.Restored(), 2);
    // The restarted timer was due at 30 s, but the close at 25 s stopped it, which leaves only the
    // second close at 35 s.
    game.Frame(4 * 30, 0.25);
    EXPECT_EQ(game.Restored(), 3); // the second's close; no timer fired in between or after
}

TEST(AdsService, BannerShowsOnceTheKitIsReadyAndObeysTheSwitch) {
    AdsGame game;
    // Nothing asked for the banner: the frame run by the fixture was enough to show it.
    EXPECT_TRUE(game.ads->IsBannerVisible());
    EXPECT_TRUE(game.kit.IsBannerVisible());
    std::vector<bool> changes;
    game.ads->BannerVisibilityChanged.AddListener([&](bool v) { changes.push_back(v); });
    game.ads->SetBannerActive(false);
    game.ads->ToggleBannerAd(true);
    EXPECT_FALSE(game.kit.IsBannerVisible());
    game.ads->SetBannerActive(true);
    // Asking for the banner while the switch was off raised no event, so only the two real changes
    // are listed.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
    EXPECT_TRUE(game.kit.IsBannerVisible());
}

TEST(AdsService, PlacementNamesReachTheKitAndNoneIsEmpty) {
    AdsGame game;
    game.ads->IsRewardedReady(EAdPlacement::None);
    game.ads->IsRewardedReady(EAdPlacement::InterstitialPlayerDied);
    // Guards the indexing below, which reaches back to the second-last call.
    ASSERT_GE(game.kit.AdCalls().size(), 2u);
    const auto& calls = game.kit.AdCalls();
    EXPECT_EQ(calls[calls.size() - 2].placement, "");
    // The kit's name says character where the enum says player, so the string can't be derived
    // from the enum name.
    EXPECT_EQ(calls.back().placement, "ad_interstitial_character_died");
}

} // namespace
} // namespace Kestrine
