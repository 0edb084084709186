// Holds its object's world rotation as it was on its first frame.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/Transform.h"

namespace Kestrine {

class FreezeRotation : public Host::Behaviour {
public:
    Host::Quaternion initialRotation = Host::IdentityQuaternion();

    void Start() override { initialRotation = GetTransform().Rotation(); }
    void LateUpdate() override { GetTransform().SetRotation(initialRotation); }
};

} // namespace Kestrine
