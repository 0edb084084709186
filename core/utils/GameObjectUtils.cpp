/*
 * Copies objects within the original's own scene and sets layers down a hierarchy. The path form
 * loads a template and hands it to the object form with the reset on, so both name and parent
 * their copies alike.
 */
#include "core/utils/GameObjectUtils.h"

#include "host/content/Resources.h"

#include <stdexcept>
#include <string>

namespace Kestrine {

Host::SceneObject& GameObjectUtils::Instantiate(const Host::SceneObject& original, Host::SceneObject* parent,
                                                bool resetTransform) {
    Host::SceneObject& copy = original.GetScene().Instantiate(original, parent);
    copy.SetName(original.Name());
    if (resetTransform) {
        // Only position and rotation are reset, relative to the parent; the scale is not touched.
        copy.GetTransform().SetLocalPosition(Host::Vector3(0.0f));
        copy.GetTransform().SetLocalRotation(Host::IdentityQuaternion());
    }
    return copy;
}

Host::SceneObject& GameObjectUtils::Instantiate(Host::Resources& resources, std::string_view path,
                                                Host::SceneObject* parent) {
    Host::ObjectHandle found = resources.LoadTemplate(path);
    // Checked before the handle is dereferenced, so a bad path throws before any copy is made.
    if (!found) throw std::invalid_argument("Resource " + std::string(path) + " not found");
    return Instantiate(*found, parent, true);
}

void GameObjectUtils::SetLayerRecursivelly(Host::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (Host::SceneObject* child : object.Children()) SetLayerRecursivelly(*child, layer);
}

} // namespace Kestrine
