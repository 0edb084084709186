// Alpha and input of a subtree. The effective values of an element combine
// every group from it up to the canvas root, stopping after a group with
// ignoreParentGroups: alphas multiply; interactable and blocksRaycasts are
// off when any such group turns them off.
#pragma once

#include "host/scene/Behaviour.h"

namespace Host {

class SceneObject;

class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    template <class V>
    void Fields(V& v) {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
        v("ignoreParentGroups", ignoreParentGroups);
    }

    static float EffectiveAlpha(const SceneObject& object);
    static bool AllowsInteraction(const SceneObject& object);
    static bool AllowsRaycasts(const SceneObject& object);
};

} // namespace Host
