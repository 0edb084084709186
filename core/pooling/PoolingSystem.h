// The process-wide store of pooled scene objects: per pool key (the instance
// id of the template's poolable behaviour) a last-in-first-out stack. The
// stacks hold handles, so an object destroyed by another path is skipped.
//
// Pool takes the top object (activating it) or, when the stack is empty,
// makes a new copy of the template carrying the key. Push deactivates an
// object and files it under its own key, once.
//
// The host runs one scene per engine, so "moving into a scene" only checks
// that the object already lives there; the root scene defaults to the
// object's own scene until SetRootScene names one.
#pragma once

#include "core/pooling/IPoolable.h"
#include "host/math/Math.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Host {
class Resources;
}

namespace Kestrine {

class PoolableBehaviour;
struct ScriptablePrefab;
struct ScriptableResource;

class PoolingSystem {
public:
    template <class T>
    static T* Pool(const T& prefab) {
        return PoolCore<T>(prefab, nullptr, nullptr);
    }
    template <class T>
    static T* Pool(const T& prefab, const Host::Vector3& position, const Host::Quaternion& rotation) {
        return PoolCore<T>(prefab, &position, &rotation);
    }
    template <class T>
    static T* Pool(const T& prefab, Host::SceneObject* parent, bool worldPositionStays) {
        T* object = Pool(prefab);
        if (object != nullptr) object->Object().SetParent(parent, worldPositionStays);
        return object;
    }
    template <class T>
    static T* Pool(const T& prefab, Host::Scene& scene) {
        T* object = Pool(prefab);
        if (object != nullptr) {
            object->Object().SetParent(nullptr, true);
            MoveToScene(object->Object(), scene);
        }
        return object;
    }
    // The template T at a resource path (confined to the content root).
    template <class T>
    static T* Pool(Host::Resources& resources, std::string_view path) {
        Host::SceneObject* prefab = LoadTemplate(resources, path);
        T* key = prefab != nullptr ? prefab->GetBehaviour<T>() : nullptr;
        return key != nullptr ? Pool(*key) : nullptr;
    }
    // The asset forms are defined beside their assets (ScriptablePrefab.h,
    // ScriptableResource.h); each gives nothing for an empty asset.
    template <class T>
    static T* Pool(Host::Resources& resources, const ScriptablePrefab& asset);
    template <class T>
    static T* Pool(Host::Resources& resources, const ScriptablePrefab& asset, Host::SceneObject* parent,
                   bool worldPositionStays);
    template <class T>
    static T* Pool(Host::Resources& resources, const ScriptablePrefab& asset, const Host::Vector3& position,
                   const Host::Quaternion& rotation);
    template <class T>
    static T* Pool(Host::Resources& resources, const ScriptableResource& asset);
    template <class T>
    static T* Pool(Host::Resources& resources, const ScriptableResource& asset, Host::SceneObject* parent,
                   bool worldPositionStays);
    // Reuse only: never makes a copy.
    template <class T>
    static T* Pool(int32_t poolId) {
        T* object = PopLive<T>(poolId);
        if (object != nullptr) object->Object().SetActive(true);
        return object;
    }

    template <class T>
    static void Push(T& object) {
        static_assert(std::is_base_of_v<Host::Behaviour, T> && std::is_base_of_v<IPoolable, T>);
        if (object.Object().IsPendingDestroy()) return;
        object.Object().SetActive(false);
        auto& stack = globalPool[object.GetPoolId()];
        Host::ComponentHandle<Host::Behaviour> handle = object.Handle();
        for (const auto& entry : stack)
            if (entry == handle) return;
        stack.push_back(handle);
    }
    template <class T>
    static void Push(T& object, Host::SceneObject* parent) {
        if (object.Object().IsPendingDestroy()) return;
        object.Object().SetParent(parent, true);
        Push(object);
    }

    // To the top of its scene's hierarchy, then into `scene`.
    template <class T>
    static void Push(T& object, Host::Scene& scene) {
        if (object.Object().IsPendingDestroy()) return;
        Push(object, static_cast<Host::SceneObject*>(nullptr));
        MoveToScene(object.Object(), scene);
    }
    template <class T>
    static void PushToMainSceneRoot(T& object) {
        Push(object, rootScene != nullptr ? *rootScene : object.GetScene());
    }
    // Every PoolableBehaviour on the object and below it, inactive ones too.
    static void PushAllChilds(Host::Behaviour& behaviour, bool ignoreSelf);
    // Every top-level object of the scene with a PoolableBehaviour of its own.
    static void PushAllRoots(Host::Scene& scene);
    static void SetRootScene(Host::Scene* scene) { rootScene = scene; }

    // Fills the template's pool up to `count` objects.
    template <class T>
    static void Preload(const T& prefab, int count) {
        if (prefab.IsPendingDestroy()) return;
        const int32_t key = prefab.InstanceId();
        count -= Count(key);
        for (int i = 0; i < count; ++i) {
            T& copy = prefab.GetScene().Instantiate(prefab);
            copy.SetPoolId(key);
            Push(copy);
        }
    }
    // Destroys every pooled object of the template; its stack stays, empty.
    template <class T>
    static void Unload(const T& prefab) {
        auto found = globalPool.find(prefab.InstanceId());
        if (found == globalPool.end()) return;
        for (const auto& entry : found->second)
            if (auto* poolable = dynamic_cast<IPoolable*>(entry.Get())) poolable->Destroy();
        found->second.clear();
    }

    static int Count(int32_t poolId) {
        auto found = globalPool.find(poolId);
        return found == globalPool.end() ? 0 : static_cast<int>(found->second.size());
    }
    // Forgets every stack: for tests and for the end of a scene's life, as
    // the stacks' handles must not outlive their scene.
    static void Clear() {
        globalPool.clear();
        rootScene = nullptr;
    }

    // The template's root at `path`, or nullptr with an error logged.
    static Host::SceneObject* LoadTemplate(Host::Resources& resources, std::string_view path);

private:
    static void MoveToScene(Host::SceneObject& object, Host::Scene& scene);

    template <class T>
    static T* PopLive(int32_t poolId) {
        auto found = globalPool.find(poolId);
        if (found == globalPool.end()) return nullptr;
        auto& stack = found->second;
        while (!stack.empty()) {
            Host::ComponentHandle<Host::Behaviour> top = stack.back();
            stack.pop_back();
            Host::Behaviour* behaviour = top.Get();
            if (behaviour == nullptr || behaviour->IsPendingDestroy()) continue; // destroyed meanwhile
            if (auto* typed = dynamic_cast<T*>(behaviour)) return typed;
        }
        return nullptr;
    }

    template <class T>
    static T* PoolCore(const T& prefab, const Host::Vector3* position, const Host::Quaternion* rotation) {
        static_assert(std::is_base_of_v<Host::Behaviour, T> && std::is_base_of_v<IPoolable, T>);
        if (prefab.IsPendingDestroy()) return nullptr;
        const int32_t key = prefab.InstanceId();
        T* object = PopLive<T>(key);
        if (object != nullptr) {
            if (position != nullptr) {
                object->Object().GetTransform().SetPosition(*position);
                object->Object().GetTransform().SetRotation(*rotation);
            }
        } else {
            Host::Scene& scene = prefab.GetScene();
            T* copy = nullptr;
            if (position != nullptr) {
                Host::SceneObject& made = scene.Instantiate(prefab.Object(), *position, *rotation);
                copy = Matching(prefab, made);
            } else {
                copy = &scene.Instantiate(prefab);
            }
            if (copy == nullptr) return nullptr;
            copy->SetPoolId(key);
            // Every copy may come back at once: room for it now, while the
            // pool grows anyway, so that pushing it back never allocates.
            auto& stack = globalPool[key];
            stack.reserve(stack.capacity() + 1);
            object = copy;
        }
        object->Object().SetActive(true);
        return object;
    }

    // The copy's behaviour at the template behaviour's place.
    template <class T>
    static T* Matching(const T& prefab, Host::SceneObject& copy) {
        const auto& original = prefab.Object().Behaviours();
        for (size_t i = 0; i < original.size() && i < copy.Behaviours().size(); ++i)
            if (original[i].get() == &prefab) return dynamic_cast<T*>(copy.Behaviours()[i].get());
        return nullptr;
    }

    static inline std::unordered_map<int32_t, std::vector<Host::ComponentHandle<Host::Behaviour>>> globalPool;
    static inline Host::Scene* rootScene = nullptr;
};

} // namespace Kestrine
