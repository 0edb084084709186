// A level tool: when enabled, moves the leaves of the hierarchy below it to
// the scene root (keeping their world poses), so static level parts are flat.
// Subtrees under an object tagged "PreserveHierarchy", or on the
// "Destructibles" or "Traffic" layer, are left whole.
//
// The walk goes by child index while leaves leave, so the child after a
// moved leaf takes its index and is passed over in that walk.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/tasks/Routine.h"

namespace Host {
class SceneObject;
}

namespace Kestrine {

class FlattenHierarchy : public Host::Behaviour {
public:
    static constexpr const char* PreserveHierarchy = "PreserveHierarchy";

    int destructiblesLayer = -1;
    int trafficLayer = -1;

    void OnEnable() override;

private:
    Host::Routine Flatten();
    void FlattenTransform(Host::SceneObject& object);
};

} // namespace Kestrine
