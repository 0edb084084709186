#include "host/kit/Ombrix.h"

#include "host/io/InputFile.h"
#include "host/io/JsonText.h"
#include "host/log/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>

namespace Host {

namespace {

// Remote settings are a few kilobytes; parsed JSON takes some twenty times its text.
constexpr std::uintmax_t kMaxRemoteSettingsBytes = 1024u * 1024u;

using Json = nlohmann::json;

Json NameOrNull(const char* text) { return text ? Json(text) : Json(nullptr); }

// A string entry may be written as JSON text or as the JSON value itself.
std::string ReadTextEntry(const Json& root, const char* key) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

// A flag is a whole number that fits 32 bits; anything else is its default, 0.
int32_t ReadFlag(const Json& root, const char* key, std::string_view origin) {
    auto it = root.find(key);
    if (it == root.end() || it->is_null()) return 0;
    const double number = it->is_number() ? it->get<double>() : std::nan("");
    if (!std::isfinite(number) || std::floor(number) != number ||
        number < static_cast<double>(std::numeric_limits<int32_t>::min()) ||
        number > static_cast<double>(std::numeric_limits<int32_t>::max())) {
        Log::Warning("Remote settings from " + std::string(origin) + ": member '" + key + "': " + it->dump() +
                     " is not a 32-bit whole number; using 0");
        return 0;
    }
    return static_cast<int32_t>(number);
}

OmbrixGameConfig ParseGameConfig(std::string_view text, std::string_view origin) {
    std::string error;
    std::optional<Json> parsed;
    if (text.size() > kMaxRemoteSettingsBytes)
        error = "larger than 1 MB";
    else
        parsed = ParseJson<Json>(text, error);
    if (parsed && !parsed->is_object()) error = "the root is not an object";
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

Ombrix::Ombrix(Settings settings) : _settings(std::move(settings)) {
    if (!_settings.neverInitialize && _settings.initDelaySeconds <= 0.0) Initialize();
}

Ombrix::~Ombrix() = default;

void Ombrix::Tick(double realDeltaSeconds) {
    _clock += realDeltaSeconds;
    if (!_initialized && !_settings.neverInitialize && _clock >= _settings.initDelaySeconds) Initialize();
    // A callback may show the next ad: take the due ones out first.
    std::vector<PendingAd> due;
    for (auto it = _pendingAds.begin(); it != _pendingAds.end();) {
        if (it->dueAt <= _clock) {
            due.push_back(std::move(*it));
            it = _pendingAds.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& ad : due) ad.close();
}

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

void Ombrix::SetRemoteConfigJson(std::string_view json) {
    _hasRemoteJson = true;
    _remoteJson = std::string(json);
    if (_initialized) _gameConfig = ParseGameConfig(_remoteJson, "text");
}

void Ombrix::Record(std::string kind, std::string_view name, std::string json) {
    if (!_settings.analyticsLogPath.empty()) {
        std::ofstream file(_settings.analyticsLogPath, std::ios::app | std::ios::binary);
        if (file)
            file << json << '\n';
        else
            Log::Warning("Analytics log cannot be written: " + _settings.analyticsLogPath);
    }
    _events.push_back(Event{std::move(kind), std::string(name), std::move(json)});
}

namespace {
Json Line(int64_t sequence, const char* kind) { return Json{{"seq", sequence}, {"kind", kind}}; }
} // namespace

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

bool Ombrix::IsInterstitialAvailable(const char*, bool) const { return _initialized && _settings.interstitialReady; }

bool Ombrix::IsRewardedAvailable(const char*) const { return _initialized && _settings.rewardedReady; }

bool Ombrix::StartAd(std::function<void()> close) {
    if (_settings.adDurationSeconds <= 0.0) {
        close();
        return true;
    }
    _pendingAds.push_back(PendingAd{_clock + _settings.adDurationSeconds, std::move(close)});
    return true;
}

bool Ombrix::ShowInterstitial(const char* placement, std::function<void()> onClose, bool countdown) {
    if (!IsInterstitialAvailable(placement, countdown)) return false;
    Json line = Line(++_sequence, "interstitial_shown");
    line["placement"] = NameOrNull(placement);
    Record("interstitial_shown", placement ? placement : "", line.dump());
    if (_settings.interstitialOutcome == AdOutcome::NeverCloses) {
        _pendingAds.push_back(PendingAd{std::numeric_limits<double>::infinity(), {}});
        return true;
    }
    return StartAd([onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
}

bool Ombrix::ShowRewarded(const char* placement, std::function<void(bool)> onClose) {
    if (!IsRewardedAvailable(placement)) {
        if (onClose) onClose(false);
        return false;
    }
    Json line = Line(++_sequence, "rewarded_shown");
    line["placement"] = NameOrNull(placement);
    Record("rewarded_shown", placement ? placement : "", line.dump());
    if (_settings.rewardedOutcome == AdOutcome::NeverCloses) {
        _pendingAds.push_back(PendingAd{std::numeric_limits<double>::infinity(), {}});
        return true;
    }
    bool earned = _settings.rewardedOutcome == AdOutcome::Completed;
    return StartAd([onClose = std::move(onClose), earned] {
        if (onClose) onClose(earned);
    });
}

void Ombrix::ShowConsentPopup() { Record("consent_popup", "", Line(++_sequence, "consent_popup").dump()); }

void Ombrix::OpenSupportPage(std::string_view message) {
    Json line = Line(++_sequence, "support_page");
    line["message"] = message;
    Record("support_page", "", line.dump());
}

} // namespace Host
