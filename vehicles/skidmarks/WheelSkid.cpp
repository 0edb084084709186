/*
 * Turns the slip of one wheel into skid marks. Physics steps stamp the time; the late update then
 * reads the ground contact, measures the slip, moves the contact on to the present and passes it
 * to the shared marks. The index handed back links the next section to this one, and -1 in its
 * place starts a new strip. Subscribers are called last.
 */
#include "vehicles/skidmarks/WheelSkid.h"

#include "core/bridge/MonoLink.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"
#include "host/scene/Transform.h"
#include "host/time/Time.h"

#include <algorithm>
#include <cmath>

namespace Kestrine {

void WheelSkid::Awake() {
    if (Host::WheelCollider* wheel = Object().GetBehaviour<Host::WheelCollider>()) _wheelCollider = HandleOf(*wheel);
    _lastFixedUpdateTime = static_cast<float>(GetTime().TimeSinceStart());
}

void WheelSkid::FixedUpdate() { _lastFixedUpdateTime = static_cast<float>(GetTime().TimeSinceStart()); }

void WheelSkid::AddSkidHandler(int32_t key, std::function<void()> handler) {
    RemoveSkidHandler(key);
    _onAddSkids.emplace_back(key, std::move(handler));
}

void WheelSkid::RemoveSkidHandler(int32_t key) {
    std::erase_if(_onAddSkids, [key](const auto& entry) { return entry.first == key; });
}

// With the default settings, lateral 1, forward 5 and wheel speed 7 give a spin of 2 * 10 = 20,
// halved because 5 is half of limitSkidSpeed, so the result is 1 + 10 = 11. A limit of 0 or less
// drops the spin entirely.
float WheelSkid::SkidAmount(float lateral, float forward, float wheelSpeed) const {
    float spin = std::abs(forward - wheelSpeed) * wheelSlipMultiplier;
    const float t = limitSkidSpeed > 0.0f ? Host::Clamp01(std::abs(forward) / limitSkidSpeed) : 1.0f;
    spin *= 1.0f - t;
    return lateral + spin;
}

void WheelSkid::LateUpdate() {
    Skidmarks* marks = skidmarksController.Get();
    if (!marks) return;
    Host::WheelCollider* wheel = _wheelCollider.Get();
    Host::Rigidbody* body = rb.Get();
    if (!wheel || !body || !wheel->GetGroundHit(_wheelHitInfo)) {
        _lastSkid = -1;
        return;
    }
    const Host::Transform& t = GetTransform();
    const Host::Vector3 velocity = body->Velocity();
    const float lateral = std::abs(t.InverseTransformDirection(velocity).x);
    const float wheelSpeed = wheel->Radius() * (2.0f * Host::kPi * wheel->Rpm() / 60.0f);
    const float forward = glm::dot(velocity, t.Forward());
    const float skid = SkidAmount(lateral, forward, wheelSpeed);
    if (skid < skidFXSpeed) {
        _lastSkid = -1;
        return;
    }
    const float opacity = Host::Clamp01(skid / maxSkidIntensity);
    const float now = static_cast<float>(GetTime().TimeSinceStart());
    // The contact is moved on by the distance driven since the last fixed update: at 20 m/s and
    // 0.01 s that is 0.2 m.
    const Host::Vector3 point = _wheelHitInfo.point + velocity * (now - _lastFixedUpdateTime);
    _lastSkid = marks->AddSkidMark(point, _wheelHitInfo.normal, opacity, _lastSkid);
    // A copy: a handler may change the list.
    const auto handlers = _onAddSkids;
    for (const auto& entry : handlers) entry.second();
}

} // namespace Kestrine
