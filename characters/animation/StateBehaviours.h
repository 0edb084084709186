// Behaviours the designers attach to animator states: random variants of a
// blend tree or a transition picked on entering, and a float smoothed
// towards another every update.
#pragma once

#include "host/anim/StateMachineBehaviour.h"

#include <string>

namespace Kestrine {

// On entering: the float `parameter` = a random whole number from 0 to
// maxAnimations - 1.
class RandomBlendTreeSelector final : public Host::StateMachineBehaviour {
public:
    int maxAnimations = 1;
    std::string parameter;
    template <class V>
    void Fields(V& v) {
        v("maxAnimations", maxAnimations);
        v("parameter", parameter);
    }
    void OnStateEnter(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo& state, int layer) override;
};

// On entering: `parameter` (by default "TransitionIndex", stored back) = a
// random whole number from minIndex to maxIndex inclusive, as a float
// (RandomFloatTransitionSelector) or an integer (RandomTransitionSelector).
class RandomFloatTransitionSelector : public Host::StateMachineBehaviour {
public:
    static constexpr const char* DEFAULT_PARAMETER = "TransitionIndex";
    std::string parameter;
    int minIndex = 0;
    int maxIndex = 0;
    template <class V>
    void Fields(V& v) {
        v("parameter", parameter);
        v("minIndex", minIndex);
        v("maxIndex", maxIndex);
    }
    void OnStateEnter(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo& state, int layer) override;

protected:
    int Pick();
};

class RandomTransitionSelector final : public RandomFloatTransitionSelector {
public:
    void OnStateEnter(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo& state, int layer) override;
};

// Every update: smoothParameter moves towards mainParameter by the share
// deltaTime / speedChangeTime (at most all the way).
class SmoothFloatBehaviour final : public Host::StateMachineBehaviour {
public:
    float speedChangeTime = 0.2f;
    std::string mainParameter;
    std::string smoothParameter;
    template <class V>
    void Fields(V& v) {
        v("speedChangeTime", speedChangeTime);
        v("mainParameter", mainParameter);
        v("smoothParameter", smoothParameter);
    }
    void OnStateUpdate(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo& state, int layer,
                       float deltaTime) override;

    float CurrentSpeed() const { return currentSpeed; }

private:
    float targetSpeed = 0;
    float currentSpeed = 0;
    float t = 0;
};

void RegisterStateBehaviours(Host::StateMachineBehaviourRegistry& registry);

} // namespace Kestrine
