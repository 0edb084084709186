/*
 * Plays the part of an ads, analytics and remote settings kit locally. Tick advances a clock that
 * triggers initialization and closes ads whose time has come; ads can be shown only once
 * initialized. Each analytics call builds a JSON line with the next sequence number and passes it
 * to Record, which keeps it in memory and optionally appends it to a log. Showing an ad looks up
 * its placement settings, records the event, then either calls back at once or leaves a pending
 * entry for Tick or CloseShowingAd. Remote settings come from supplied text or, failing that, a
 * file.
 */
#include "host/kit/Ombrix.h"

#include "host/io/InputFile.h"
#include "host/io/JsonText.h"
#include "host/log/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <optional>

namespace Host {

namespace {

// Remote settings are a few kilobytes; parsed JSON takes some twenty times its text.
constexpr std::uintmax_t kMaxRemoteSettingsBytes = 1024u * 1024u;

using Json = nlohmann::json;

// Keeps a missing name distinct from an empty one: null becomes JSON null, "" stays "".
Json NameOrNull(const char* text) { return text ? Json(text) : Json(nullptr); }

// A string entry may be written as JSON text or as the JSON value itself.
std::string ReadTextEntry(const Json& root, const char* key) {
    // A missing key and an explicit null both read as empty text.
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    // An object such as {"a": 1} comes back as the compact text {"a":1}.
    return it->dump();
}

// A flag is a whole number that fits 32 bits; anything else is its default, 0.
int32_t ReadFlag(const Json& root, const char* key, std::string_view origin) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return 0;
    // A value of another type becomes NaN, so the single check below rejects it too.
    const double number = it->is_number() ? it->get<double>() : std::nan("");
    // The range is tested before the cast, because converting an out-of-range double to an integer
    // is undefined. 3.0 passes as 3; 1.5 and 3000000000 give 0.
    if (!std::isfinite(number) || std::floor(number) != number ||
        number < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        number > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        Log::Warning("Remote settings from " + std::string(origin) + ": member '" + key + "': " + it->dump() +
                     " is not a 32-bit whole number; using 0");
        return 0;
    }
    return static_cast<int32_t>(number);
}

// Problems with the text as a whole discard all of it and return a default config. A bad flag
// costs only that flag.
OmbrixGameConfig ParseGameConfig(std::string_view text, std::string_view origin) {
    std::string error;
    std::optional<Json> parsed;
    // Text handed in directly has not passed the file reader's limit, so the size is checked here
    // before parsing.
    if (text.size() > kMaxRemoteSettingsBytes)
        error = "larger than 1 MB";
    else
        parsed = ParseJson<Json>(text, error);
    if (parsed && !parsed->is_object()) error = "the root is not an object";
    // error is set by each of the three failures above, so past this point parsed holds an object.
    if (!error.empty()) {
        Log::Error("Remote settings from " + std::string(origin) + " ignored: " + error);
        return {};
    }
    const Json& root = *parsed;
    OmbrixGameConfig config;
    config.camera = ReadTextEntry(root, "camera");
    config.ads = ReadTextEntry(root, "ads");
    config.quests = ReadTextEntry(root, "quests");
    config.police = ReadTextEntry(root, "police");
    config.ignoreCarAttack = ReadFlag(root, "ignoreCarAttack", origin);
    config.goToAttackTargetEnabled = ReadFlag(root, "goToAttackTargetEnabled", origin);
    return config;
}

} // namespace

Ombrix::Ombrix() : Ombrix(Settings{}) {}

// With no delay the kit is ready before the constructor returns, without waiting for a first Tick.
Ombrix::Ombrix(Settings settings) : _settings(std::move(settings)) {
    if (!_settings.neverInitialize && _settings.initDelaySeconds <= 0.0) Initialize();
}

Ombrix::~Ombrix() = default;

// Initialization comes before closing ads, so a callback run from here already sees the loaded
// config.
void Ombrix::Tick(double realDeltaSeconds) {
    _clock += realDeltaSeconds;
    if (!_initialized && !_settings.neverInitialize && _clock >= _settings.initDelaySeconds) Initialize();
    // A callback may show the next ad: take the due ones out first.
    std::vector<PendingAd> due;
    // Due ads leave in the order they were shown, not by due time. An ad shown from a callback
    // joins the pending list and waits for a later Tick at the earliest.
    for (auto it = _pendingAds.begin(); it != _pendingAds.end();) {
        if (it->dueAt <= _clock) {
            due.push_back(std::move(*it));
            it = _pendingAds.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& ad : due)
        if (ad.close) ad.close();
}

// Supplied text wins over the configured file, even when that text turns out to be malformed. With
// neither, the config is left as it was.
void Ombrix::Initialize() {
    _initialized = true;
    if (_hasRemoteJson) {
        _gameConfig = ParseGameConfig(_remoteJson, "text");
    } else if (!_settings.remoteConfigPath.empty()) {
        std::string error;
        if (auto text = ReadInputFile(_settings.remoteConfigPath, error, kMaxRemoteSettingsBytes)) {
            _gameConfig = ParseGameConfig(*text, _settings.remoteConfigPath);
        } else {
            Log::Warning("Remote settings file " + _settings.remoteConfigPath + " ignored: " + error);
            _gameConfig = {};
        }
    }
}

// Before initialization the text is only stored, and Initialize parses it. Afterwards it replaces
// the current config at once, and malformed text resets it to defaults.
void Ombrix::SetRemoteConfigJson(std::string_view json) {
    _hasRemoteJson = true;
    _remoteJson = std::string(json);
    if (_initialized) _gameConfig = ParseGameConfig(_remoteJson, "text");
}

void Ombrix::Record(std::string kind, std::string_view name, std::string json) {
    if (!_settings.analyticsLogPath.empty()) {
        // Opened in append mode for each event and closed again right after, so earlier lines are
        // kept and each one is handed to the system before the game goes on. dump() without
        // indentation escapes line breaks inside strings, which keeps one event per line.
        std::ofstream file(_settings.analyticsLogPath, std::ios::app | std::ios::binary);
        if (file)
            file << json << '\n';
        else
            Log::Warning("Analytics log cannot be written: " + _settings.analyticsLogPath);
    }
    // Kept even when the log could not be written. json is moved only here, after the file has
    // used it.
    _events.push_back(Event{std::move(kind), std::string(name), std::move(json)});
}

namespace {
// The common start of every event. Callers pass ++_sequence, one counter for all kinds, so seq
// gives the order across kinds. Json sorts its keys, so a started level is written as extra, kind,
// level, score, seq, tag, whatever the order of assignment.
Json Line(int64_t sequence, const char* kind) { return Json{{"seq", sequence}, {"kind", kind}}; }
} // namespace

// The in-memory event is named by the tag; level, score and extra are found only in its JSON.
void Ombrix::LevelStarted(std::string_view tag, int level, int score, std::string_view extra) {
    Json line = Line(++_sequence, "level_started");
    line["tag"] = tag, line["level"] = level, line["score"] = score, line["extra"] = extra;
    Record("level_started", tag, line.dump());
}

void Ombrix::LevelFailed(std::string_view tag, int level, int score, std::string_view extra) {
    Json line = Line(++_sequence, "level_failed");
    line["tag"] = tag, line["level"] = level, line["score"] = score, line["extra"] = extra;
    Record("level_failed", tag, line.dump());
}

void Ombrix::LevelCompleted(std::string_view tag, int level, int score, std::string_view extra) {
    Json line = Line(++_sequence, "level_completed");
    line["tag"] = tag, line["level"] = level, line["score"] = score, line["extra"] = extra;
    Record("level_completed", tag, line.dump());
}

// The in-memory event is named by name, not by tag, unlike the level events.
void Ombrix::TagEvent(std::string_view name, std::string_view tag, double number1, double number2,
                      std::string_view string1, std::string_view string2) {
    Json line = Line(++_sequence, "tag_event");
    line["name"] = name, line["tag"] = tag, line["number1"] = number1, line["number2"] = number2;
    line["string1"] = string1, line["string2"] = string2;
    Record("tag_event", name, line.dump());
}

void Ombrix::EventWithNumbers(std::string_view name, double number1, double number2, std::string_view data) {
    Json line = Line(++_sequence, "event_numbers");
    line["name"] = name, line["number1"] = number1, line["number2"] = number2, line["data"] = data;
    Record("event_numbers", name, line.dump());
}

void Ombrix::CustomEvent(std::string_view name, std::string_view data) {
    Json line = Line(++_sequence, "custom_event");
    line["name"] = name, line["data"] = data;
    Record("custom_event", name, line.dump());
}

// A null placement is written as JSON null but gives the in-memory event an empty name, since a
// string cannot be built from a null pointer.
void Ombrix::SoftIncome(int amount, int total, const char* placement) {
    Json line = Line(++_sequence, "soft_income");
    line["amount"] = amount, line["total"] = total, line["placement"] = NameOrNull(placement);
    Record("soft_income", placement ? placement : "", line.dump());
}

void Ombrix::SoftOutcome(int amount, int total, const char* placement) {
    Json line = Line(++_sequence, "soft_outcome");
    line["amount"] = amount, line["total"] = total, line["placement"] = NameOrNull(placement);
    Record("soft_outcome", placement ? placement : "", line.dump());
}

void Ombrix::RewardedOfferShown(const char* placement, std::string_view extra) {
    Json line = Line(++_sequence, "rewarded_offer");
    line["placement"] = NameOrNull(placement), line["extra"] = extra;
    Record("rewarded_offer", placement ? placement : "", line.dump());
}

void Ombrix::TutorialStep(std::string_view tutorial, std::string_view step) {
    Json line = Line(++_sequence, "tutorial_step");
    line["tutorial"] = tutorial, line["step"] = step;
    Record("tutorial_step", tutorial, line.dump());
}

void Ombrix::ApplicationLoaded() {
    _applicationLoaded = true;
    Record("application_loaded", "", Line(++_sequence, "application_loaded").dump());
}

void Ombrix::ShowBanner() { _bannerVisible = true; }
void Ombrix::HideBanner() { _bannerVisible = false; }

// An entry for the placement replaces the kind-wide settings as a whole; the two are not merged.
// Entries are found by name alone, so one entry serves both interstitial and rewarded ads. A null
// placement is looked up as "".
AdPlacementSettings Ombrix::PlacementOf(const char* placement, bool rewarded) const {
    if (auto it = _settings.placements.find(placement ? placement : ""); it != _settings.placements.end())
        return it->second;
    AdPlacementSettings kind;
    kind.available = rewarded ? _settings.rewardedReady : _settings.interstitialReady;
    kind.outcome = rewarded ? _settings.rewardedOutcome : _settings.interstitialOutcome;
    return kind;
}

// A refused ad reports itself unavailable, so callers see it the same way as one that is not
// ready. The unnamed argument has no effect on the answer.
bool Ombrix::IsInterstitialAvailable(const char* placement, bool) const {
    const AdPlacementSettings ad = PlacementOf(placement, false);
    return _initialized && ad.available && ad.outcome != AdOutcome::Refused;
}

bool Ombrix::IsRewardedAvailable(const char* placement) const {
    const AdPlacementSettings ad = PlacementOf(placement, true);
    return _initialized && ad.available && ad.outcome != AdOutcome::Refused;
}

// Expects an ad already found available. The callback runs either inside this call, from Tick,
// from CloseShowingAd, or not at all for an ad that never closes.
bool Ombrix::StartAd(const AdPlacementSettings& ad, ShowingAd shown, std::function<void()> close) {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (ad.outcome == AdOutcome::NeverCloses) {
        // An infinite due time keeps Tick from ever taking it, and closable stays false, so
        // CloseShowingAd passes over it. It remains in ShowingAds.
        _pendingAds.push_back(PendingAd{kNever, {}, std::move(shown)});
        return true;
    }
    shown.closable = true;
    // A negative delay means the placement sets none and the general duration applies. Zero is a
    // real value and closes at once.
    const double delay = ad.delaySeconds < 0.0 ? _settings.adDurationSeconds : ad.delaySeconds;
    if (delay <= 0.0) {
        // The ad never enters the pending list here, and its callback has finished before the
        // caller sees true.
        close();
        return true;
    }
    // Shown at clock 12 with a delay of 2, it is due at 14 and closes on the first Tick that
    // reaches that time.
    _pendingAds.push_back(PendingAd{_clock + delay, std::move(close), std::move(shown)});
    return true;
}

std::vector<Ombrix::ShowingAd> Ombrix::ShowingAds() const {
    std::vector<ShowingAd> shown;
    for (const PendingAd& ad : _pendingAds) shown.push_back(ad.shown);
    return shown;
}

// Closes the ad shown earliest among those that can close, without waiting for its due time.
// Returns false when there is none.
bool Ombrix::CloseShowingAd() {
    for (auto it = _pendingAds.begin(); it != _pendingAds.end(); ++it) {
        if (!it->shown.closable) continue;
        // Out of the list first: the callback may show the next ad.
        std::function<void()> close = std::move(it->close);
        // The callback was moved out beforehand because erase destroys the entry, and the iterator
        // must not be used afterwards.
        _pendingAds.erase(it);
        if (close) close();
        return true;
    }
    return false;
}

// False means nothing was recorded and onClose will not be called. True means the ad was shown,
// though one that never closes keeps its callback from running.
bool Ombrix::ShowInterstitial(const char* placement, std::function<void()> onClose, bool countdown) {
    if (!IsInterstitialAvailable(placement, countdown)) return false;
    const AdPlacementSettings ad = PlacementOf(placement, false);
    Json line = Line(++_sequence, "interstitial_shown");
    line["placement"] = placement ? placement : "";
    Record("interstitial_shown", placement ? placement : "", line.dump());
    // closable starts false; StartAd sets it for ads that can close. The wrapper lets callers pass
    // an empty onClose.
    return StartAd(ad, {placement ? placement : "", false, false}, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
}

// Follows the interstitial path, but tells the callback whether the reward was earned.
bool Ombrix::ShowRewarded(const char* placement, std::function<void(bool)> onClose) {
    if (!IsRewardedAvailable(placement)) return false;
    const AdPlacementSettings ad = PlacementOf(placement, true);
    Json line = Line(++_sequence, "rewarded_shown");
    line["placement"] = placement ? placement : "";
    Record("rewarded_shown", placement ? placement : "", line.dump());
    // Decided when the ad is shown and captured by the callback. Closing early through
    // CloseShowingAd therefore still reports true for a completed ad and false for a skipped one.
    const bool earned = ad.outcome == AdOutcome::Completed;
    return StartAd(ad, {placement ? placement : "", true, false}, [onClose = std::move(onClose), earned] {
        if (onClose) onClose(earned);
    });
}

namespace {

// Names match exactly, including case. An unknown name gives nothing, so the caller can warn and
// keep its current outcome.
std::optional<AdOutcome> OutcomeFromName(const std::string& name) {
    if (name == "viewed") return AdOutcome::Completed;
    if (name == "skipped") return AdOutcome::Skipped;
    if (name == "refused") return AdOutcome::Refused;
    if (name == "never_closes") return AdOutcome::NeverCloses;
    return std::nullopt;
}

// Reads {"available": bool, "result": name, "delaySeconds": number} into `ad`.
void ReadAd(const Json& json, AdPlacementSettings& ad, const std::string& where) {
    // Each member is checked on its own, so one bad value leaves the others in effect. Missing
    // members keep what ad held on entry.
    if (!json.is_object()) {
        Log::Warning("Local kit settings: " + where + " is not an object; ignored");
        return;
    }
    if (auto it = json.find("available"); it != json.end()) {
        if (it->is_boolean())
            ad.available = it->get<bool>();
        else
            Log::Warning("Local kit settings: " + where + ".available is not true or false; ignored");
    }
    if (auto it = json.find("result"); it != json.end()) {
        auto outcome = it->is_string() ? OutcomeFromName(it->get<std::string>()) : std::nullopt;
        if (outcome)
            ad.outcome = *outcome;
        else
            Log::Warning("Local kit settings: " + where +
                         ".result is not one of viewed, skipped, refused, never_closes; ignored");
    }
    if (auto it = json.find("delaySeconds"); it != json.end()) {
        // Negative numbers are refused because a negative delay already stands for "use the
        // general duration".
        if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0.0)
            ad.delaySeconds = it->get<double>();
        else
            Log::Warning("Local kit settings: " + where + ".delaySeconds is not a number of seconds; ignored");
    }
}

// A missing key leaves value alone silently; a wrong type or a negative number does so with a
// warning. Zero is accepted.
void ReadSeconds(const Json& root, const char* key, double& value) {
    auto it = root.find(key);
    if (it == root.end()) return;
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0.0)
        value = it->get<double>();
    else
        Log::Warning(std::string("Local kit settings: ") + key + " is not a number of seconds; ignored");
}

} // namespace

// Lays the file over base, which is a copy, so members absent from the file keep the values passed
// in. Only an unreadable file, malformed JSON or a root that is not an object fails the load; bad
// members are logged and skipped.
std::optional<Ombrix::Settings> Ombrix::LoadSettings(const std::string& path, Settings base, std::string& error) {
    auto text = ReadInputFile(path, error, kMaxRemoteSettingsBytes);
    if (!text) return std::nullopt;
    auto parsed = ParseJson<Json>(*text, error);
    if (!parsed) return std::nullopt;
    if (!parsed->is_object()) {
        error = "the root is not an object";
        return std::nullopt;
    }
    const Json& root = *parsed;
    ReadSeconds(root, "initDelaySeconds", base.initDelaySeconds);
    ReadSeconds(root, "adDurationSeconds", base.adDurationSeconds);
    for (const char* kind : {"interstitial", "rewarded"}) {
        auto it = root.find(kind);
        if (it == root.end()) continue;
        const bool rewarded = std::string_view(kind) == "rewarded";
        // Starts from the current values, so a file that gives only "result" leaves availability
        // unchanged.
        AdPlacementSettings ad;
        ad.available = rewarded ? base.rewardedReady : base.interstitialReady;
        ad.outcome = rewarded ? base.rewardedOutcome : base.interstitialOutcome;
        ReadAd(*it, ad, kind);
        (rewarded ? base.rewardedReady : base.interstitialReady) = ad.available;
        (rewarded ? base.rewardedOutcome : base.interstitialOutcome) = ad.outcome;
    }
    if (auto it = root.find("placements"); it != root.end()) {
        if (!it->is_object()) {
            Log::Warning("Local kit settings: placements is not an object; ignored");
        } else {
            for (auto p = it->begin(); p != it->end(); ++p) {
                // A placement already in base is updated in place. A new one starts from the
                // AdPlacementSettings defaults, not from the kind-wide values read above, and is
                // added even if its value turns out not to be an object.
                AdPlacementSettings& ad = base.placements[p.key()];
                ReadAd(p.value(), ad, "placements." + p.key());
            }
        }
    }
    return base;
}

// Only records the request; no popup is shown and no answer is reported back.
void Ombrix::ShowConsentPopup() { Record("consent_popup", "", Line(++_sequence, "consent_popup").dump()); }

// The message goes into the JSON alone; the in-memory event has an empty name.
void Ombrix::OpenSupportPage(std::string_view message) {
    Json line = Line(++_sequence, "support_page");
    line["message"] = message;
    Record("support_page", "", line.dump());
}

} // namespace Host
