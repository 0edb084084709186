// The publisher's kit on the desktop: no network, everything simulated.
//
// - Initialisation: IsInitialized() turns true once Tick() has advanced the
//   kit's real-time clock by Settings::initDelaySeconds (0 = ready at once),
//   or never with Settings::neverInitialize, so a start-up timeout can run.
// - Remote settings: read from a JSON file (Settings::remoteConfigPath) or a
//   JSON text, delivered when the kit is initialised; GameConfig() always
//   returns a record, empty before that or when the file is missing or bad.
//   In the file, string entries may be JSON text or JSON objects/arrays.
//   Files or texts over 1 MB, nesting deeper than 256 levels and flags that
//   are not 32-bit whole numbers are refused with a line saying why.
// - Analytics: every event is appended as one JSON line to
//   Settings::analyticsLogPath (when set) and kept in memory (Events()).
// - Ads: availability, outcome and delay per placement (Settings::placements)
//   or else per kind come from Settings; close callbacks run after the delay
//   in Tick() time (real time), or inside the show call when it is 0. A
//   refused show returns false and never calls back. Settings can be read
//   from the local kit's JSON file (LoadSettings). On the desktop the player
//   may close a showing ad before its delay is up (CloseShowingAd); it then
//   ends by its outcome at once.
// ScriptedOmbrix (tests) overrides the ads part with queued answers.
#pragma once

#include "host/kit/OmbrixGameConfig.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

enum class AdOutcome {
    Completed,   // closed after watching; a rewarded ad earns its reward
    Skipped,     // closed early; no reward
    NeverCloses, // shown, but the close callback never comes
    Refused,     // not shown: the show call returns false, no callback
};

// One placement's simulated ads in the local kit.
struct AdPlacementSettings {
    bool available = true;
    AdOutcome outcome = AdOutcome::Completed;
    double delaySeconds = -1.0; // < 0: Settings::adDurationSeconds
};

class Ombrix {
public:
    struct Settings {
        double initDelaySeconds = 0.0;
        bool neverInitialize = false;
        std::string remoteConfigPath; // empty: no remote settings
        std::string analyticsLogPath; // empty: events kept in memory only
        std::string buildVersion;     // empty: callers use the app's version
        std::string privacyPolicyUrl = "https://example.invalid/privacy";
        bool interstitialReady = true;
        bool rewardedReady = true;
        AdOutcome interstitialOutcome = AdOutcome::Completed;
        AdOutcome rewardedOutcome = AdOutcome::Completed;
        double adDurationSeconds = 0.0;
        // By placement name; a placement not listed follows its kind above.
        std::map<std::string, AdPlacementSettings> placements;
    };

    // The local kit's configuration file:
    //   {"initDelaySeconds": 0, "adDurationSeconds": 1.5,
    //    "interstitial": {"available": true, "result": "viewed"},
    //    "rewarded": {"available": true, "result": "viewed"},
    //    "placements": {"ad_rewarded_resurrect": {"available": true, "result": "skipped", "delaySeconds": 2}}}
    // Results: "viewed", "skipped", "refused", "never_closes". Members not
    // given keep `base`'s values; a bad member is logged and ignored. A
    // missing, oversized or malformed file gives nullopt with `error` set.
    static std::optional<Settings> LoadSettings(const std::string& path, Settings base, std::string& error);

    // One analytics call as the kit received it; Json() is the logged line.
    struct Event {
        std::string kind; // "level_started", "custom_event", "soft_income", ...
        std::string name;
        std::string json;
    };

    Ombrix();
    explicit Ombrix(Settings settings);
    virtual ~Ombrix();
    Ombrix(const Ombrix&) = delete;
    Ombrix& operator=(const Ombrix&) = delete;

    // Advances the kit's clock (real time); runs due ad callbacks.
    virtual void Tick(double realDeltaSeconds);

    bool IsInitialized() const { return _initialized; }
    // The current remote settings; empty until initialised. Debug cheats may write to it.
    OmbrixGameConfig& GameConfig() { return _gameConfig; }
    // Replaces the remote settings source with JSON text (applied at initialisation,
    // or at once when already initialised). Bad text logs and gives an empty record.
    void SetRemoteConfigJson(std::string_view json);

    // Analytics.
    void LevelStarted(std::string_view tag, int level, int score, std::string_view extra);
    void LevelFailed(std::string_view tag, int level, int score, std::string_view extra);
    void LevelCompleted(std::string_view tag, int level, int score, std::string_view extra);
    void TagEvent(std::string_view name, std::string_view tag, double number1, double number2, std::string_view string1,
                  std::string_view string2);
    void EventWithNumbers(std::string_view name, double number1, double number2, std::string_view data);
    void CustomEvent(std::string_view name, std::string_view data);
    void SoftIncome(int amount, int total, const char* placement);
    void SoftOutcome(int amount, int total, const char* placement);
    void RewardedOfferShown(const char* placement, std::string_view extra);
    void TutorialStep(std::string_view tutorial, std::string_view step);
    void ApplicationLoaded();
    bool IsApplicationLoaded() const { return _applicationLoaded; }
    const std::vector<Event>& Events() const { return _events; }

    // Ads. A null placement reads as "". Callbacks run on the caller's thread
    // (the main thread): inside the show call or in a later Tick().
    virtual void ShowBanner();
    virtual void HideBanner();
    bool IsBannerVisible() const { return _bannerVisible; }
    virtual bool IsInterstitialAvailable(const char* placement, bool countdown = false) const;
    // True when an ad is shown (onClose follows unless it never closes);
    // false when refused (no callback).
    virtual bool ShowInterstitial(const char* placement, std::function<void()> onClose, bool countdown = false);
    virtual bool IsRewardedAvailable(const char* placement) const;
    // onClose(true) when the reward was earned. Returns whether an ad was
    // shown; a refused one returns false and never calls back.
    virtual bool ShowRewarded(const char* placement, std::function<void(bool)> onClose);
    virtual bool IsAdShowing() const { return !_pendingAds.empty(); }
    // The ads on screen, oldest first; one that never closes is not closable.
    struct ShowingAd {
        std::string placement;
        bool rewarded = false;
        bool closable = false;
    };
    std::vector<ShowingAd> ShowingAds() const;
    // The player closes the oldest closable ad early: its callback runs now,
    // with its configured outcome. False when none can be closed.
    bool CloseShowingAd();

    // Build and legal pages.
    const std::string& BuildVersion() const { return _settings.buildVersion; }
    const std::string& PrivacyPolicyUrl() const { return _settings.privacyPolicyUrl; }
    void ShowConsentPopup();
    void OpenSupportPage(std::string_view message);

    Settings& GetSettings() { return _settings; }

private:
    struct PendingAd {
        double dueAt;
        std::function<void()> close; // empty: it never closes
        ShowingAd shown;
    };

    void Initialize();
    bool StartAd(const AdPlacementSettings& ad, ShowingAd shown, std::function<void()> close);
    AdPlacementSettings PlacementOf(const char* placement, bool rewarded) const;

protected:
    // Keeps an analytics or ad call and appends its line to the log file.
    void Record(std::string kind, std::string_view name, std::string json);
    int64_t NextSequence() { return ++_sequence; }

private:
    Settings _settings;
    double _clock = 0.0;
    bool _initialized = false;
    bool _applicationLoaded = false;
    bool _bannerVisible = false;
    bool _hasRemoteJson = false;
    std::string _remoteJson;
    OmbrixGameConfig _gameConfig;
    std::vector<Event> _events;
    std::vector<PendingAd> _pendingAds;
    int64_t _sequence = 0;
};

} // namespace Host
