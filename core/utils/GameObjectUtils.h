// Instantiation by template or resource path, under a parent, named exactly
// as the template; and layers over a hierarchy.
#pragma once

#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"

#include <string_view>

namespace Host {
class Resources;
}

namespace Kestrine {

struct GameObjectUtils {
    // With resetTransform the copy's local position is zero and its local rotation the identity.
    static Host::SceneObject& Instantiate(const Host::SceneObject& original, Host::SceneObject* parent,
                                          bool resetTransform);
    // Throws std::invalid_argument "Resource <path> not found" when nothing is at path.
    static Host::SceneObject& Instantiate(Host::Resources& resources, std::string_view path, Host::SceneObject* parent);

    // The copy's T, or nullptr when the template carries none.
    template <class T>
    static T* Instantiate(Host::Resources& resources, std::string_view path, Host::SceneObject* parent) {
        return Instantiate(resources, path, parent).template GetBehaviour<T>();
    }
    template <class T>
    static T& Instantiate(const T& original, Host::SceneObject* parent, bool resetTransform) {
        return *Instantiate(original.Object(), parent, resetTransform).template GetBehaviour<T>();
    }

    template <class T>
    static T& AddMissingComponent(Host::SceneObject& object) {
        return object.GetOrAddBehaviour<T>();
    }

    static void SetLayerRecursivelly(Host::SceneObject& object, int layer);
};

} // namespace Kestrine
