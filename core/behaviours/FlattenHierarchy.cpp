/*
 * Looks up the two kept layers, then walks the hierarchy depth first and unparents its leaves; the
 * whole walk is done before the routine's first wait.
 */
#include "core/behaviours/FlattenHierarchy.h"

#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void FlattenHierarchy::OnEnable() {
    Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene());
    destructiblesLayer = physics ? physics->World().Layers().NameToLayer("Destructibles") : -1;
    trafficLayer = physics ? physics->World().Layers().NameToLayer("Traffic") : -1;
    StartRoutine(Flatten());
}

Host::Routine FlattenHierarchy::Flatten() {
    FlattenTransform(Object());
    co_await Host::NextFrame{};
}

void FlattenHierarchy::FlattenTransform(Host::SceneObject& object) {
    // Also true of a starting object without children, which is then moved itself. A parent
    // emptied by the walk stays, since it had children when it was tested.
    if (object.ChildCount() == 0) {
        object.SetParent(nullptr, true);
        return;
    }
    for (int i = 0; i < object.ChildCount(); ++i) {
        Host::SceneObject* child = object.Child(i);
        if (child->CompareTag(PreserveHierarchy) || child->Layer() == destructiblesLayer ||
            child->Layer() == trafficLayer)
            continue;
        FlattenTransform(*child);
    }
}

} // namespace Kestrine
