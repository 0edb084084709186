// After every frame's updates, its object's world rotation is the identity.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/Transform.h"

namespace Kestrine {

class NoRotation : public Host::Behaviour {
public:
    void LateUpdate() override { GetTransform().SetRotation(Host::IdentityQuaternion()); }
};

} // namespace Kestrine
