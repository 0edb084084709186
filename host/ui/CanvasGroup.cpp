/*
 * Answers alpha, interaction and raycast questions for an object by walking from it up through its
 * parents. The three group queries share one walk that skips disabled groups. The raycaster query
 * has its own walk and stops at the first raycaster it finds.
 */
#include "host/ui/CanvasGroup.h"

#include "host/scene/SceneObject.h"
#include "host/ui/GraphicRaycaster.h"

namespace Host {

namespace {
template <class F>
void ForEachGroup(const SceneObject& object, F&& visit) {
    for (const SceneObject* current = &object; current; current = current->Parent()) {
        for (CanvasGroup* group : current->GetBehaviours<CanvasGroup>()) {
            if (!group->Enabled()) continue;
            visit(*group);
            // Tested after the visit, so the group that cuts off its parents still counts: alpha
            // 0.5 here under a parent's 0.5 gives 0.5, not 0.25.
            if (group->ignoreParentGroups) return;
        }
    }
}
} // namespace

float CanvasGroup::EffectiveAlpha(const SceneObject& object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& group) { alpha *= group.alpha; });
    return alpha;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& group) { allowed = allowed && group.interactable; });
    return allowed;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object) {
    bool allowed = true;
    ForEachGroup(object, [&](const CanvasGroup& group) { allowed = allowed && group.blocksRaycasts; });
    return allowed;
}

bool GraphicRaycaster::AllowsHits(const SceneObject& object) {
    // A disabled raycaster still decides, hiding an enabled one higher up.
    for (const SceneObject* current = &object; current; current = current->Parent())
        if (GraphicRaycaster* raycaster = current->GetBehaviour<GraphicRaycaster>()) return raycaster->Enabled();
    return false;
}

} // namespace Host
