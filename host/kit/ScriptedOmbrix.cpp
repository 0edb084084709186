/*
 * Answers ad calls from scripted queues and records them in the order they arrive. Both
 * availability checks and both show calls log to _adCalls first, then consult the answers: a check
 * peeks at the front one, while a show takes it off the queue. Ads that don't close at once wait
 * in _open, which Tick counts down after advancing the base kit's clock.
 */
#include "host/kit/ScriptedOmbrix.h"

#include <algorithm>

namespace Host {

ScriptedOmbrix::ScriptedOmbrix() : Ombrix(Settings{}) {}

int ScriptedOmbrix::CountAdCalls(std::string_view kind) const {
    return static_cast<int>(
        std::count_if(_adCalls.begin(), _adCalls.end(), [kind](const AdCall& c) { return c.kind == kind; }));
}

void ScriptedOmbrix::Tick(double realDeltaSeconds) {
    Ombrix::Tick(realDeltaSeconds);
    // A callback may show the next ad: take the due ones out first.
    std::vector<std::function<void()>> due;
    for (auto it = _open.begin(); it != _open.end();) {
        // `never` is tested first, so an ad that never closes isn't counted down. With framesLeft
        // 2, the first Tick leaves 1 and the second reaches 0 and closes it.
        if (!it->never && --it->framesLeft <= 0) {
            due.push_back(std::move(it->close));
            it = _open.erase(it);
        } else {
            ++it;
        }
    }
    // The walk over _open is finished here, so a callback may push a new ad without invalidating
    // the iterator. That ad is first counted on the next Tick.
    for (auto& close : due) close();
}

void ScriptedOmbrix::ShowBanner() {
    _adCalls.push_back({"show_banner", "", false});
    Ombrix::ShowBanner();
}

void ScriptedOmbrix::HideBanner() {
    _adCalls.push_back({"hide_banner", "", false});
    Ombrix::HideBanner();
}

// The reference points into the queue or at _default, so it must not be used after Take pops that
// answer.
const ScriptedOmbrix::Answer& ScriptedOmbrix::Peek(const char* placement) const {
    auto it = _answers.find(placement ? placement : "");
    return it == _answers.end() || it->second.empty() ? _default : it->second.front();
}

ScriptedOmbrix::Answer ScriptedOmbrix::Take(const char* placement) {
    auto it = _answers.find(placement ? placement : "");
    if (it == _answers.end() || it->second.empty()) return _default;
    Answer answer = it->second.front();
    it->second.pop_front();
    return answer;
}

bool ScriptedOmbrix::IsInterstitialAvailable(const char* placement, bool countdown) const {
    _adCalls.push_back({"interstitial_available", placement ? placement : "", countdown});
    const Answer& answer = Peek(placement);
    return IsInitialized() && answer.available && answer.outcome != AdOutcome::Refused;
}

bool ScriptedOmbrix::IsRewardedAvailable(const char* placement) const {
    _adCalls.push_back({"rewarded_available", placement ? placement : "", false});
    const Answer& answer = Peek(placement);
    return IsInitialized() && answer.available && answer.outcome != AdOutcome::Refused;
}

bool ScriptedOmbrix::ShowInterstitial(const char* placement, std::function<void()> onClose, bool countdown) {
    _adCalls.push_back({"show_interstitial", placement ? placement : "", countdown});
    return Show(placement, [onClose = std::move(onClose)] {
        if (onClose) onClose();
    });
}

bool ScriptedOmbrix::ShowRewarded(const char* placement, std::function<void(bool)> onClose) {
    _adCalls.push_back({"show_rewarded", placement ? placement : "", false});
    // Read before Show, which pops this answer. With Completed then Skipped queued, a later peek
    // would see Skipped and lose the reward.
    const bool earned = Peek(placement).outcome == AdOutcome::Completed;
    return Show(placement, [onClose = std::move(onClose), earned] {
        if (onClose) onClose(earned);
    });
}

bool ScriptedOmbrix::Show(const char* placement, std::function<void()> close) {
    const Answer answer = Take(placement);
    // The answer is already taken, so a show before initialisation uses one up too.
    const bool refused = !IsInitialized() || !answer.available || answer.outcome == AdOutcome::Refused;
    if (refused) return answer.returns.value_or(false);
    // A never-closing ad drops its callback but stays in _open, so IsAdShowing() remains true. For
    // AfterFrames, a frame count of 0 or less becomes 1, closing on the next Tick.
    if (answer.outcome == AdOutcome::NeverCloses || answer.close == Close::Never)
        _open.push_back({0, true, {}});
    else if (answer.close == Close::AfterFrames)
        _open.push_back({std::max(answer.frames, 1), false, std::move(close)});
    else
        close();
    return answer.returns.value_or(true);
}

} // namespace Host
