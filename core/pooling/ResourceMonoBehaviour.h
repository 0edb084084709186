// A behaviour that makes, on demand, one copy of the template its asset
// names as its own child, and can let it go again.
#pragma once

#include "core/pooling/ScriptableResource.h"
#include "host/content/Resources.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Scene.h"

namespace Kestrine {

// ResourceMonoBehaviour::Unload looks for this interface on its copy, so that an implementer can
// let go of its own things before the copy is destroyed.
class IResourceMonoBehaviour {
public:
    virtual ~IResourceMonoBehaviour() = default;
    virtual void Unload() = 0;
};

class ResourceMonoBehaviour : public Host::Behaviour {
public:
    Host::ResourceRef<ScriptableResource> win;
    // A handle, so a copy destroyed elsewhere reads as gone and the next GetOrLoad makes a new
    // one.
    Host::ObjectHandle instantiatedObject;

    ResourceMonoBehaviour() = default;
    // A copy makes its own copy of the template.
    ResourceMonoBehaviour(const ResourceMonoBehaviour& other) : Host::Behaviour(other), win(other.win) {}

    template <class V>
    void Fields(V& v) {
        v("win", win);
    }

    template <class T>
    T* Get() const {
        // Never loads: the result is nullptr before GetOrLoad has made a copy, and also when the
        // copy has no T.
        Host::SceneObject* copy = instantiatedObject.Get();
        return copy != nullptr ? copy->GetBehaviour<T>() : nullptr;
    }

    template <class T>
    T* GetOrLoad(Host::Resources& resources) {
        if (!instantiatedObject.IsAlive()) {
            std::shared_ptr<const ScriptableResource> asset;
            if (win.IsSet()) asset = resources.LoadConfig<ScriptableResource>(win.path);
            // Passing false leaves no template cached in the shared asset, and drops one cached
            // there earlier.
            T* found = asset != nullptr ? asset->GetPrefab<T>(resources, false) : nullptr;
            // Nothing is made unless the template's root has a T. Once a copy lives, asking for
            // another T searches that copy.
            if (found != nullptr) instantiatedObject = GetScene().Instantiate(found->Object(), &Object()).Handle();
        }
        return Get<T>();
    }

    void Unload() {
        Host::SceneObject* copy = instantiatedObject.Get();
        // Cleared before the teardown, so a nested call to Unload finds nothing left to do.
        instantiatedObject = {};
        if (copy == nullptr) return;
        for (const auto& behaviour : copy->Behaviours())
            if (auto* resource = dynamic_cast<IResourceMonoBehaviour*>(behaviour.get())) {
                resource->Unload();
                break;
            }
        // The nested Unload may already have ended the copy.
        if (!copy->IsPendingDestroy()) GetScene().Destroy(*copy);
    }
};

} // namespace Kestrine
