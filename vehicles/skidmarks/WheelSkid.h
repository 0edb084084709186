// Lays skid marks under one wheel, on the wheel collider's object: after
// every frame's updates it weighs how much the wheel slides sideways and
// spins against the ground and, from `skidFXSpeed` on, adds a section at
// the contact to the shared Skidmarks, continuing its strip. OnAddSkids is
// raised every time it tries (the car's skid smoke listens).
#pragma once

#include "host/physics/WheelCollider.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "vehicles/skidmarks/Skidmarks.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Host {
class Rigidbody;
} // namespace Host

namespace Kestrine {

class WheelSkid : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Rigidbody> rb;
    Host::ComponentHandle<Skidmarks> skidmarksController; // none: no marks
    float skidFXSpeed = 1.0f;
    float maxSkidIntensity = 20.0f;
    float wheelSlipMultiplier = 10.0f;
    float limitSkidSpeed = 10.0f; // m/s forward, from which spin no longer counts

    template <class V>
    void Fields(V& v) {
        v("rb", rb);
        v("skidmarksController", skidmarksController);
        v("skidFXSpeed", skidFXSpeed);
        v("maxSkidIntensity", maxSkidIntensity);
        v("wheelSlipMultiplier", wheelSlipMultiplier);
        v("limitSkidSpeed", limitSkidSpeed);
    }

    // The skid event: handlers by their owner's key, one per key.
    void AddSkidHandler(int32_t key, std::function<void()> handler);
    void RemoveSkidHandler(int32_t key);
    size_t SkidHandlerCount() const { return _onAddSkids.size(); }

    // The skid amount of a wheel: sideways speed plus the spin against the
    // ground, which counts less with forward speed.
    float SkidAmount(float lateral, float forward, float wheelSpeed) const;

    int LastSkid() const { return _lastSkid; }

    void Awake() override;
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    Host::ComponentHandle<Host::WheelCollider> _wheelCollider;
    Host::WheelHit _wheelHitInfo;
    int _lastSkid = -1;
    float _lastFixedUpdateTime = 0.0f;
    std::vector<std::pair<int32_t, std::function<void()>>> _onAddSkids;
};

} // namespace Kestrine
