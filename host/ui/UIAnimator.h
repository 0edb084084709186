// A small animator for UI objects: named states, each a clip of a given
// length, and triggers that move between states. When a state's clip
// reaches its end during a positive time step, its endMessage (if any) is
// sent to the object's behaviours (SceneObject::SendMessage), which is how
// clip-end animation events reach windows. A zero-length step (Update(0))
// only applies the pose and never fires events.
//
// A state may fade the alpha of a CanvasGroup on the same object from
// fadeFrom to fadeTo over its clip (both >= 0 to take effect), so show and
// hide are visible on the desktop.
//
// Ticks in Update with unscaled time unless updateMode is Normal.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

struct UIAnimatorTransition {
    std::string trigger;
    std::string to;

    template <class V>
    void Fields(V& v) {
        v("trigger", trigger);
        v("to", to);
    }
};

struct UIAnimatorState {
    std::string name;
    float length = 0.0f;
    std::string endMessage;
    float fadeFrom = -1.0f;
    float fadeTo = -1.0f;
    std::vector<UIAnimatorTransition> transitions;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("length", length);
        v("endMessage", endMessage);
        v("fadeFrom", fadeFrom);
        v("fadeTo", fadeTo);
        v("transitions", transitions);
    }
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

template <>
struct EnumNames<AnimatorUpdateMode> {
    static constexpr EnumName<AnimatorUpdateMode> Values[] = {{AnimatorUpdateMode::Normal, "Normal"},
                                                              {AnimatorUpdateMode::UnscaledTime, "UnscaledTime"}};
};

class UIAnimator : public Behaviour {
public:
    std::vector<UIAnimatorState> states;
    std::string defaultState;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::UnscaledTime;

    template <class V>
    void Fields(V& v) {
        v("states", states);
        v("defaultState", defaultState);
        v("updateMode", updateMode);
    }

    // 32-bit FNV-1a of the name: the identifier of states and parameters.
    static int32_t StringToHash(std::string_view name);

    // Enters the state from normalizedTime (0 = its start); unknown states are logged.
    void Play(int32_t stateHash, int layer = 0, float normalizedTime = 0.0f);
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    // Advances by deltaSeconds (see above).
    void Advance(float deltaSeconds);

    void SetTrigger(int32_t hash);
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void ResetTrigger(int32_t hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    bool GetTrigger(int32_t hash) const;

    // Empty before any state was entered.
    const std::string& CurrentStateName() const;
    bool IsInState(std::string_view name) const { return CurrentStateName() == name; }
    float NormalizedTime() const;
    int PlayCount() const { return _playCount; }

    void Start() override;
    void Update() override;

private:
    const UIAnimatorState* Current() const;
    int FindState(int32_t hash) const;
    void Enter(int index, float normalizedTime);
    void ApplyPose();

    int _current = -1;
    float _time = 0.0f;
    bool _endFired = false;
    int _playCount = 0;
    std::vector<int32_t> _triggers;
};

} // namespace Host
