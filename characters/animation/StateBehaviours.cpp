/*
 * Writes animator parameters from state callbacks. The selectors share Between for their draws,
 * while the smoother carries its current value from one update to the next.
 */
#include "characters/animation/StateBehaviours.h"

#include "host/anim/AnimatorGraph.h"

#include <algorithm>

namespace Kestrine {

namespace {

// A whole number in [low, high]; `low` without a random source or range.
int Between(Host::IRandom* random, int low, int high) {
    if (!random || high <= low) return low;
    // The upper end of Range is exclusive, hence the + 1: Between(0, 2) asks for Range(0, 3).
    return random->Range(low, high + 1);
}

} // namespace

void RandomBlendTreeSelector::OnStateEnter(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo&, int) {
    // With maxAnimations at 1 or below the result is 0.
    animator.SetFloat(parameter, static_cast<float>(Between(random, 0, maxAnimations - 1)));
}

int RandomFloatTransitionSelector::Pick() {
    if (parameter.empty()) parameter = DEFAULT_PARAMETER;
    return Between(random, minIndex, maxIndex);
}

void RandomFloatTransitionSelector::OnStateEnter(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo&, int) {
    const int index = Pick();
    animator.SetFloat(parameter, static_cast<float>(index));
}

void RandomTransitionSelector::OnStateEnter(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo&, int) {
    // Pick must come before `parameter` is used, since it fills in the default name.
    const int index = Pick();
    animator.SetInteger(parameter, index);
}

void SmoothFloatBehaviour::OnStateUpdate(Host::AnimatorGraph& animator, const Host::AnimatorStateInfo&, int,
                                         float deltaTime) {
    targetSpeed = animator.GetFloat(mainParameter);
    // With 0.2 seconds and a 0.02 frame the share is 0.1: from 0 towards 5 gives 0.5, then 0.95. A
    // zero time jumps straight to the target.
    t = speedChangeTime > 0.0f ? deltaTime / speedChangeTime : 1.0f;
    currentSpeed += (targetSpeed - currentSpeed) * std::clamp(t, 0.0f, 1.0f);
    animator.SetFloat(smoothParameter, currentSpeed);
}

void RegisterStateBehaviours(Host::StateMachineBehaviourRegistry& registry) {
    registry.Register<RandomBlendTreeSelector>("RandomBlendTreeSelector");
    registry.Register<RandomFloatTransitionSelector>("RandomFloatTransitionSelector");
    registry.Register<RandomTransitionSelector>("RandomTransitionSelector");
    registry.Register<SmoothFloatBehaviour>("SmoothFloatBehaviour");
}

} // namespace Kestrine
