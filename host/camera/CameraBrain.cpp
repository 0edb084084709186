/*
 * Drives the real camera from the virtual ones. ManualUpdate chooses the live camera, starts a
 * blend and tells listeners if it changed, then mixes the stored starting pose with the live
 * camera's current pose, adds shake and writes the result. Its execution order is later than
 * VirtualCamera's, so it reads poses already updated this frame.
 */
#include "host/camera/CameraBrain.h"

#include "host/camera/Camera.h"
#include "host/camera/VirtualCamera.h"
#include "host/scene/Scene.h"
#include "host/time/Time.h"

#include <cmath>

namespace Host {

VirtualCamera* CameraBrain::ActiveVirtualCamera() const { return _active.Get(); }

int CameraBrain::AddCameraActivatedListener(ActivatedHandler handler) {
    _listeners.emplace_back(++_lastListenerId, std::move(handler));
    return _lastListenerId;
}

void CameraBrain::RemoveCameraActivatedListener(int id) {
    std::erase_if(_listeners, [id](const auto& entry) { return entry.first == id; });
}

void CameraBrain::AddImpulse(const Vector3& velocity, float duration) {
    // A positive duration is required because ManualUpdate divides by it.
    if (duration > 0.0f) _impulses.push_back({velocity, duration, 0.0f});
}

VirtualCamera* CameraBrain::ChooseLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* camera : GetScene().Tracked<VirtualCamera>()) {
        if (!best || camera->Priority > best->Priority ||
            (camera->Priority == best->Priority && camera->ActivationSequence() > best->ActivationSequence()))
            best = camera;
    }
    return best;
}

void CameraBrain::ManualUpdate(float deltaTime) {
    Transform& output = GetTransform();
    Camera* camera = Object().GetBehaviour<Camera>();
    VirtualCamera* previous = _active.Get();
    VirtualCamera* live = ChooseLive();
    if (live != previous) {
        // Blend from what is shown now (mid-blend included) to the new camera.
        _blendFromPosition = output.Position();
        _blendFromRotation = output.Rotation();
        _blendFromFov = camera ? camera->fieldOfView : 60.0f;
        // With no previous camera there is nothing to blend from, so the first one cuts.
        bool cut = !previous || defaultBlendStyle == BlendStyle::Cut || defaultBlendTime <= 0.0f;
        _blendDuration = cut ? 0.0f : defaultBlendTime;
        _blendElapsed = 0.0f;
        if (live) {
            ComponentHandle<Behaviour> handle = live->Handle();
            _active = ComponentHandle<VirtualCamera>(handle.GetScene(), handle.Index(), handle.Generation());
        } else {
            _active = {};
        }
        // Handlers run from a copy, so one may add or remove listeners without disturbing this
        // loop; a listener removed during it is still called this time.
        auto listeners = _listeners;
        for (auto& [id, handler] : listeners)
            if (handler) handler(live, previous);
    }
    // With no live camera the output keeps its pose and impulses do not age.
    if (!live) return;

    Vector3 position = live->GetTransform().Position();
    Quaternion rotation = live->GetTransform().Rotation();
    float fov = live->fieldOfView;
    if (IsBlending()) {
        _blendElapsed += deltaTime;
        float t = std::min(1.0f, _blendElapsed / _blendDuration);
        // Eases both ends: t = 0.25 becomes 0.156, while 0, 0.5 and 1 stay put.
        if (defaultBlendStyle == BlendStyle::EaseInOut) t = t * t * (3.0f - 2.0f * t);
        position = glm::mix(_blendFromPosition, position, t);
        rotation = glm::slerp(_blendFromRotation, rotation, t);
        fov = _blendFromFov + (fov - _blendFromFov) * t;
    }

    Vector3 shake(0.0f);
    for (Impulse& impulse : _impulses) {
        impulse.elapsed += deltaTime;
        float remaining = std::max(0.0f, 1.0f - impulse.elapsed / impulse.duration);
        // The strength falls linearly to 0 while the sine swings the offset about the blended
        // position. Halfway through its duration an impulse has half its strength.
        shake += impulse.velocity * remaining * std::sin(impulse.elapsed * 40.0f);
    }
    std::erase_if(_impulses, [](const Impulse& impulse) { return impulse.elapsed >= impulse.duration; });

    output.SetPositionAndRotation(position + shake, rotation);
    if (camera) camera->fieldOfView = fov;
}

void CameraBrain::LateUpdate() { ManualUpdate(GetTime().DeltaTime()); }

} // namespace Host
