// Switches a car's physics off while the main camera cannot see it: one
// culling-group sphere follows the car; the rigid body turns kinematic
// when the sphere goes out of view and dynamic when it comes back. Disabled,
// the car is dynamic. Designer fields: "cullingRadius" (10), "rigidbody".
#pragma once

#include "host/physics/Rigidbody.h"
#include "host/render/CullingGroup.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

class CarCulling : public Host::Behaviour {
public:
    float cullingRadius = 10.0f;
    Host::ComponentHandle<Host::Rigidbody> rigidbody;

    template <class V>
    void Fields(V& v) {
        v("cullingRadius", cullingRadius);
        v("rigidbody", rigidbody);
    }

    CarCulling() = default;
    // A copy makes its own group when enabled.
    CarCulling(const CarCulling& other)
        : Behaviour(other), cullingRadius(other.cullingRadius), rigidbody(other.rigidbody) {}

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    Host::CullingGroup* Group() const { return _group.Get(); }

private:
    void OnStateChanged(const Host::CullingGroupEvent& event);

    Host::ComponentHandle<Host::CullingGroup> _group;
    Host::ObjectHandle _transform; // the own object, remembered when enabled
};

} // namespace Kestrine
