// An asset naming one template, and the pool forms that take it.
#pragma once

#include "core/pooling/PoolingSystem.h"
#include "host/content/ResourceRef.h"

namespace Kestrine {

// Holds only the path. Unlike ScriptableResource it keeps no loaded template, so each GetPrefab
// call asks LoadTemplate again.
struct ScriptablePrefab {
    Host::TemplateRef prefab;

    template <class V>
    void Fields(V& v) {
        v("prefab", prefab);
    }

    // The T on the template's root, or nullptr.
    template <class T>
    T* GetPrefab(Host::Resources& resources) const {
        Host::SceneObject* root = PoolingSystem::LoadTemplate(resources, prefab.path);
        // A failed load and a root without a T both give nullptr, which the Pool forms below pass
        // on.
        return root != nullptr ? root->GetBehaviour<T>() : nullptr;
    }
};

template <class T>
T* PoolingSystem::Pool(Host::Resources& resources, const ScriptablePrefab& asset) {
    // Copies are filed under the instance id of this T, so calls share a stack as long as the
    // loader returns the same template.
    T* key = asset.GetPrefab<T>(resources);
    return key != nullptr ? Pool(*key) : nullptr;
}
template <class T>
T* PoolingSystem::Pool(Host::Resources& resources, const ScriptablePrefab& asset, Host::SceneObject* parent,
                       bool worldPositionStays) {
    T* key = asset.GetPrefab<T>(resources);
    // The parent is set after the object has been activated.
    return key != nullptr ? Pool(*key, parent, worldPositionStays) : nullptr;
}
template <class T>
T* PoolingSystem::Pool(Host::Resources& resources, const ScriptablePrefab& asset, const Host::Vector3& position,
                       const Host::Quaternion& rotation) {
    T* key = asset.GetPrefab<T>(resources);
    // A reused object is placed before it is activated.
    return key != nullptr ? Pool(*key, position, rotation) : nullptr;
}

} // namespace Kestrine
