// Hierarchy helpers: layers over an object and its descendants (with a way
// back), and component lookups that add or fetch only when needed.
#pragma once

#include "host/mesh/Mesh.h"
#include "host/scene/SceneObject.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Host {
class Canvas;
}

namespace Kestrine {

struct ObjectExtensions {
    using LayersData = std::unordered_map<int32_t, int>; // instance id -> layer before

    // The first root canvas on the object or its parents, nearest first; nullptr when none.
    static Host::Canvas* GetFirstRootCanvasInParent(const Host::SceneObject& object);

    static void SetLayerForAllInChildAndParent(Host::SceneObject& object, int layer);
    // oldLayersData gets a new map of every changed object's previous layer.
    static void SetLayerForAllInChildAndParent(Host::SceneObject& object, int layer, LayersData& oldLayersData);
    // Objects missing from the map keep their layer.
    static void SetLayersForAllInChildAndParent(Host::SceneObject& object, const LayersData& layersData);

    template <class T>
    static T& AddComponentIfNone(Host::SceneObject& object) {
        return object.GetOrAddBehaviour<T>();
    }

    // Fills the reference from the object (or its descendants) only when it is empty.
    template <class T>
    static void GetComponentIfNull(const Host::SceneObject& object, Host::ComponentHandle<T>& reference) {
        if (!reference.IsSet()) reference = object.GetHandle<T>();
    }
    template <class T>
    static void GetComponentInChildrenIfNull(const Host::SceneObject& object, Host::ComponentHandle<T>& reference) {
        if (reference.IsSet()) return;
        if (T* found = object.GetBehaviourInChildren<T>()) reference = found->Object().template GetHandle<T>();
    }

    // From the object up through its parents, inactive ones included.
    template <class T>
    static T* GetComponentInParentIncludingInactive(const Host::SceneObject& object) {
        return object.GetBehaviourInParent<T>(true);
    }
    // On every active descendant, child by child; the object itself excluded.
    template <class T>
    static std::vector<T*> GetComponentsInChildrenOnly(const Host::SceneObject& object) {
        std::vector<T*> found;
        for (Host::SceneObject* child : object.Children()) {
            auto below = child->GetBehavioursInChildren<T>(false);
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }
    // The object's own, then those of the object and every descendant, inactive
    // included (so the object's own appear twice).
    template <class T>
    static std::vector<T*> GetComponentsWithChildrens(const Host::SceneObject& object) {
        std::vector<T*> found = object.GetBehaviours<T>();
        auto all = object.GetBehavioursInChildren<T>(true);
        found.insert(found.end(), all.begin(), all.end());
        return found;
    }
    // Every collider of type T on the object itself.
    template <class T>
    static void ToggleColiders(const Host::SceneObject& object, bool enabled) {
        for (T* collider : object.GetBehaviours<T>()) collider->SetEnabled(enabled);
    }
    template <class T>
    static void Toggle2DColiders(const Host::SceneObject& object, bool enabled) {
        ToggleColiders<T>(object, enabled);
    }

    // Ends the emission of every particle system of the object and its descendants.
    static void DisableParticlesEmission(Host::SceneObject& object);

    // False and an empty box without such a renderer in the object or its
    // descendants; else the union of their world bounds.
    template <class TRenderer>
    static bool TryGetSharedBoundsFromChild(const Host::SceneObject& object, Host::Bounds& bounds) {
        bounds = {};
        bool found = false;
        Host::Vector3 min(0.0f), max(0.0f);
        for (TRenderer* renderer : object.GetBehavioursInChildren<TRenderer>(true)) {
            const Host::Bounds& b = renderer->worldBounds;
            min = found ? glm::min(min, b.Min()) : b.Min();
            max = found ? glm::max(max, b.Max()) : b.Max();
            found = true;
        }
        if (found) bounds = {(min + max) * 0.5f, (max - min) * 0.5f};
        return found;
    }

    // Enables or disables the first such behaviour, if any.
    template <class T>
    static void ToggleComponent(const Host::SceneObject& object, bool enabled) {
        if (T* behaviour = object.GetBehaviour<T>()) behaviour->SetEnabled(enabled);
    }
};

} // namespace Kestrine
