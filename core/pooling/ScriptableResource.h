// An asset naming a template by resource path that keeps the template once
// loaded and can fill its pool on load; and the pool forms that take it.
// Config assets are shared and read-only, so the loaded template is a
// mutable cache beside the designer fields.
#pragma once

#include "core/pooling/PoolingSystem.h"
#include "host/content/ResourceRef.h"
#include "host/scene/ObjectHandle.h"

#include <string>

namespace Kestrine {

struct ScriptableResource {
    Host::TemplateRef path;
    int preloadedCount = 0;
    mutable Host::ObjectHandle prefab; // the loaded template

    template <class V>
    void Fields(V& v) {
        v("path", path);
        v("preloadedCount", preloadedCount);
    }

    const std::string& ResourcePath() const { return path.path; }

    // Loads the template when needed; without `cache` it is forgotten again.
    Host::SceneObject* GetPrefab(Host::Resources& resources, bool cache) const {
        Host::SceneObject* root = prefab.Get();
        if (root == nullptr) root = PoolingSystem::LoadTemplate(resources, path.path);
        prefab = cache && root != nullptr ? root->Handle() : Host::ObjectHandle();
        return root;
    }
    template <class T>
    T* GetPrefab(Host::Resources& resources, bool cache) const {
        Host::SceneObject* root = GetPrefab(resources, cache);
        return root != nullptr ? root->GetBehaviour<T>() : nullptr;
    }
    template <class T>
    T* GetPoolablePrefab(Host::Resources& resources) const {
        return GetPrefab<T>(resources, true);
    }
    // Loads and keeps the template, then fills its pool to preloadedCount.
    template <class T>
    void Load(Host::Resources& resources) const {
        if (prefab.IsAlive()) return;
        T* key = GetPrefab<T>(resources, true);
        if (key != nullptr && preloadedCount > 0) PoolingSystem::Preload(*key, preloadedCount);
    }
};

template <class T>
T* PoolingSystem::Pool(Host::Resources& resources, const ScriptableResource& asset) {
    T* key = asset.GetPoolablePrefab<T>(resources);
    return key != nullptr ? Pool(*key) : nullptr;
}
template <class T>
T* PoolingSystem::Pool(Host::Resources& resources, const ScriptableResource& asset, Host::SceneObject* parent,
                       bool worldPositionStays) {
    T* key = asset.GetPoolablePrefab<T>(resources);
    return key != nullptr ? Pool(*key, parent, worldPositionStays) : nullptr;
}

// A plain record naming a template by path, keeping it once loaded.
struct ResourcePrefab {
    Host::TemplateRef path;
    Host::ObjectHandle prefab;

    template <class V>
    void Fields(V& v) {
        v("path", path);
    }

    template <class T>
    T* GetPrefab(Host::Resources& resources) {
        if (!prefab.IsAlive()) {
            Host::SceneObject* root = PoolingSystem::LoadTemplate(resources, path.path);
            prefab = root != nullptr ? root->Handle() : Host::ObjectHandle();
        }
        Host::SceneObject* root = prefab.Get();
        return root != nullptr ? root->GetBehaviour<T>() : nullptr;
    }
};

} // namespace Kestrine
