// The publisher's kit for tests: analytics as the local kit (Events(), with
// the same JSON lines), ads answered from queues per placement name and
// every ad call recorded with its arguments.
//
//     Host::ScriptedOmbrix kit;
//     kit.QueueAnswer("ad_rewarded_resurrect", {.outcome = Host::AdOutcome::Completed,
//                                               .close = Host::ScriptedOmbrix::Close::AfterFrames, .frames = 2});
//
// An answer is used by the next show of its placement; availability asks
// peek at it. With no answer queued a placement uses DefaultAnswer(). Ticks
// count frames: an ad closing AfterFrames N calls back on the Nth Tick after
// the show. The kit is initialised from the start unless told otherwise.
#pragma once

#include "host/kit/Ombrix.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Host {

class ScriptedOmbrix final : public Ombrix {
public:
    enum class Close { Inside, AfterFrames, Never };
    struct Answer {
        bool available = true;
        AdOutcome outcome = AdOutcome::Completed; // Refused: the show returns false, no callback
        Close close = Close::Inside;
        int frames = 0;
        // Overrides what the show returns (a kit that calls back and then says false).
        std::optional<bool> returns = std::nullopt;
    };
    struct AdCall {
        std::string kind; // "show_banner", "hide_banner", "interstitial_available", "show_interstitial",
                          // "rewarded_available", "show_rewarded"
        std::string placement;
        bool countdown = false;
    };

    ScriptedOmbrix();
    explicit ScriptedOmbrix(Settings settings) : Ombrix(std::move(settings)) {}

    void QueueAnswer(const std::string& placement, Answer answer) { _answers[placement].push_back(answer); }
    Answer& DefaultAnswer() { return _default; }
    const std::vector<AdCall>& AdCalls() const { return _adCalls; }
    int CountAdCalls(std::string_view kind) const;
    // Ads shown and not closed yet (never-closing ones included).
    int OpenAds() const { return static_cast<int>(_open.size()); }

    void Tick(double realDeltaSeconds) override;
    void ShowBanner() override;
    void HideBanner() override;
    bool IsInterstitialAvailable(const char* placement, bool countdown = false) const override;
    bool ShowInterstitial(const char* placement, std::function<void()> onClose, bool countdown = false) override;
    bool IsRewardedAvailable(const char* placement) const override;
    bool ShowRewarded(const char* placement, std::function<void(bool)> onClose) override;
    bool IsAdShowing() const override { return !_open.empty(); }

private:
    struct OpenAd {
        int framesLeft;
        bool never;
        std::function<void()> close;
    };
    const Answer& Peek(const char* placement) const;
    Answer Take(const char* placement);
    bool Show(const char* placement, std::function<void()> close);

    std::map<std::string, std::deque<Answer>> _answers;
    Answer _default;
    mutable std::vector<AdCall> _adCalls;
    std::vector<OpenAd> _open;
};

} // namespace Host
