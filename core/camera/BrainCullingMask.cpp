/*
 * Listens to the camera brain on its own object and rewrites the camera's culling mask at each
 * change of virtual camera, from enable to disable. A separate behaviour copies one camera's field
 * of view to another.
 */
#include "core/camera/BrainCullingMask.h"

#include "host/camera/VirtualCamera.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void BrainCullingMask::EnsureInited() {
    if (_inited) return;
    _inited = true;
    _brain = Object().GetHandle<Host::CameraBrain>();
    _camera = Object().GetHandle<Host::Camera>();
    // Read once, before Apply first writes the mask. Reading it again at a later enable could
    // record a virtual camera's mask as the default.
    if (Host::Camera* camera = _camera.Get()) _defaultCullingMask = camera->cullingMask;
}

void BrainCullingMask::Apply(Host::VirtualCamera* newCamera) {
    Host::Camera* camera = _camera.Get();
    if (!camera) return;
    VirtualCameraCullingMask* mask = newCamera ? newCamera->Object().GetBehaviour<VirtualCameraCullingMask>() : nullptr;
    camera->cullingMask = mask ? mask->CullingMask : _defaultCullingMask;
}

void BrainCullingMask::OnEnable() {
    EnsureInited();
    Host::CameraBrain* brain = _brain.Get();
    if (!brain) return;
    _subscription = brain->AddCameraActivatedListener(
        [this](Host::VirtualCamera* newCamera, Host::VirtualCamera*) { Apply(newCamera); });
    // The listener hears only later activations, so the camera already live is applied here; with
    // none live, the default mask is set.
    Apply(brain->ActiveVirtualCamera());
}

void BrainCullingMask::OnDisable() {
    if (Host::CameraBrain* brain = _brain.Get()) brain->RemoveCameraActivatedListener(_subscription);
    _subscription = 0;
}

void SyncCamerasFov::LateUpdate() {
    Host::Camera* synced = _syncedCamera.Get();
    Host::Camera* target = _targetCamera.Get();
    if (synced && target) synced->fieldOfView = target->fieldOfView;
}

} // namespace Kestrine
