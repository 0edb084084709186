/*
 * Runs one current state at a time, held as an index into states with the seconds spent in it.
 * Each Update passes a time step to Advance, which first lets a waiting trigger change the state,
 * then adds the time, applies the fade and last sends the end message. Play and triggers both
 * change state through Enter, which restarts the clock and the end message.
 */
#include "host/ui/UIAnimator.h"

#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "host/ui/CanvasGroup.h"

#include <algorithm>

namespace Host {

int32_t UIAnimator::StringToHash(std::string_view name) {
    uint32_t hash = 2166136261u;
    // Bytes are taken as unsigned; a signed char above 127 would extend its sign into the upper
    // bits and change the hash.
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

const UIAnimatorState* UIAnimator::Current() const {
    // The index is checked at each use because states is public and may have shrunk since the
    // state was entered.
    return _current >= 0 && _current < int(states.size()) ? &states[_current] : nullptr;
}

const std::string& UIAnimator::CurrentStateName() const {
    // Static, so the returned reference outlives the call.
    static const std::string none;
    const UIAnimatorState* state = Current();
    return state ? state->name : none;
}

float UIAnimator::NormalizedTime() const {
    const UIAnimatorState* state = Current();
    if (!state) return 0.0f;
    // Not capped: 3 seconds into a 2-second clip gives 1.5. A clip without length counts as
    // finished.
    return state->length > 0.0f ? _time / state->length : 1.0f;
}

int UIAnimator::FindState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (StringToHash(states[i].name) == hash) return int(i);
    return -1;
}

void UIAnimator::Enter(int index, float normalizedTime) {
    _current = index;
    // The start is a share of the clip: 0.5 of a 2-second clip starts at 1 second. Negative shares
    // start at 0.
    _time = std::max(0.0f, normalizedTime) * states[index].length;
    _endFired = false;
    ++_playCount;
}

void UIAnimator::Play(int32_t stateHash, int layer, float normalizedTime) {
    if (layer != 0) {
        Log::Warning("UIAnimator on " + Object().Name() + " has only layer 0");
        return;
    }
    int index = FindState(stateHash);
    if (index < 0) {
        Log::Warning("UIAnimator on " + Object().Name() + " has no state " + std::to_string(stateHash));
        return;
    }
    Enter(index, normalizedTime);
}

void UIAnimator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

void UIAnimator::SetTrigger(int32_t hash) {
    // A trigger is held at most once, so setting it twice still causes one transition.
    if (!GetTrigger(hash)) _triggers.push_back(hash);
}

void UIAnimator::ResetTrigger(int32_t hash) { std::erase(_triggers, hash); }

bool UIAnimator::GetTrigger(int32_t hash) const {
    return std::find(_triggers.begin(), _triggers.end(), hash) != _triggers.end();
}

void UIAnimator::ApplyPose() {
    const UIAnimatorState* state = Current();
    if (!state || state->fadeFrom < 0.0f || state->fadeTo < 0.0f) return;
    if (CanvasGroup* group = Object().GetBehaviour<CanvasGroup>()) {
        float t = state->length > 0.0f ? std::clamp(_time / state->length, 0.0f, 1.0f) : 1.0f;
        group->alpha = state->fadeFrom + (state->fadeTo - state->fadeFrom) * t;
    }
}

void UIAnimator::Advance(float deltaSeconds) {
    // Triggers move the current state on, consumed as they are used.
    if (const UIAnimatorState* state = Current()) {
        // The first transition in list order with a set trigger and an existing target wins, and
        // at most one is taken per step. A trigger whose target is missing stays set.
        for (const UIAnimatorTransition& transition : state->transitions) {
            int32_t hash = StringToHash(transition.trigger);
            if (!GetTrigger(hash)) continue;
            int target = FindState(StringToHash(transition.to));
            if (target < 0) continue;
            ResetTrigger(hash);
            Enter(target, 0.0f);
            break;
        }
    }
    // Looked up again, since the loop above may have entered another state.
    const UIAnimatorState* state = Current();
    if (!state) return;
    if (deltaSeconds > 0.0f) _time += deltaSeconds;
    ApplyPose();
    if (deltaSeconds > 0.0f && !_endFired && _time >= state->length) {
        // Set before the message goes out: a handler that calls Play clears the flag for the new
        // state, and setting it afterwards would silence that state's own end.
        _endFired = true;
        if (!state->endMessage.empty()) {
            std::string message = state->endMessage; // the handler may change the states
            Object().SendMessage(message);
        }
    }
}

void UIAnimator::Start() {
    // A state entered by Play before Start is kept.
    if (_current < 0 && !defaultState.empty()) Play(defaultState);
}

void UIAnimator::Update() {
    Time& time = GetTime();
    Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? time.UnscaledDeltaTime() : time.DeltaTime());
}

} // namespace Host
