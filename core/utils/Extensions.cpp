/*
 * Converts world bounds to a transform's local space and queries or drives animators. The clip
 * query asks first what the graph is playing, then falls back on the clip name in the controller's
 * current state. Playing by hash searches the controller's states and forces a pose at once.
 */
#include "core/utils/Extensions.h"

#include "host/anim/Animator.h"
#include "host/scene/Transform.h"

#include <cctype>
#include <cmath>
#include <functional>
#include <string>

namespace Kestrine {

Host::Bounds Extensions::InverseTransformBounds(const Host::Transform& transform, const Host::Bounds& worldBounds) {
    const Host::Vector3 e = worldBounds.extents;
    // Each half-axis is turned into local space by itself, and the absolute parts are summed so
    // that opposite signs cannot cancel. Extents (2, 1, 1) under a quarter turn about y become (1,
    // 1, 2).
    const Host::Vector3 ax = transform.InverseTransformDirection({e.x, 0, 0});
    const Host::Vector3 ay = transform.InverseTransformDirection({0, e.y, 0});
    const Host::Vector3 az = transform.InverseTransformDirection({0, 0, e.z});
    return {transform.InverseTransformPoint(worldBounds.center), glm::abs(ax) + glm::abs(ay) + glm::abs(az)};
}

bool Extensions::IsAnimationClipCurrentlyPlaying(Host::Animator& animator, std::string_view animClipName,
                                                 int layerIndex) {
    auto same = [animClipName](const std::string& clip) {
        if (clip.size() != animClipName.size()) return false;
        for (size_t i = 0; i < clip.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(clip[i])) !=
                std::tolower(static_cast<unsigned char>(animClipName[i])))
                return false;
        return true;
    };
    bool playing = false;
    animator.Graph().ForEachPlayingClip(
        layerIndex, [&](const Host::AnimationClip& clip, float) { playing = playing || same(clip.name); });
    if (playing) return true;
    // A state naming a clip that did not load still plays it by name.
    const Host::AnimatorGraph& graph = animator.Graph();
    const Host::AnimatorController* controller = graph.Controller();
    if (!controller || layerIndex < 0 || layerIndex >= graph.LayerCount()) return false;
    const auto& layer = controller->layers[static_cast<size_t>(layerIndex)];
    const int state = graph.CurrentState(layerIndex);
    return state >= 0 && state < static_cast<int>(layer.states.size()) &&
           same(layer.states[static_cast<size_t>(state)].clip);
}

void Extensions::PlayAnimationAndUpdateAnimator(Host::Animator& animator, int stateNameHash) {
    const Host::AnimatorController* controller = animator.Graph().Controller();
    if (!controller) return;
    for (size_t layer = 0; layer < controller->layers.size(); ++layer)
        for (const Host::AnimatorStateDef& state : controller->layers[layer].states) {
            // The caller's hash must come from the same std::hash of the bare state name, cut to
            // int. Without a match the animator is left as it was.
            if (static_cast<int>(std::hash<std::string>()(state.name)) != stateNameHash) continue;
            animator.Play(state.name, static_cast<int>(layer));
            // The zero step lets the graph take up the new state without advancing time, and must
            // come before the pose is applied.
            animator.Graph().Update(0.0f);
            animator.ApplyPose();
            return;
        }
}

void Extensions::DisableAnimator(Host::Animator& animator) { animator.SetEnabled(false); }

} // namespace Kestrine
