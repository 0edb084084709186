/*
 * Turns the object in Awake and again on each Update, through handles that Orient resolves every
 * time; if either object is gone, it leaves the rotation alone.
 */
#include "core/behaviours/FaceCamera.h"

#include "core/camera/CameraRig.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void FaceCamera::Awake() {
    _transform = Object().Handle();
    FindCamera();
    Orient();
}

void FaceCamera::Update() {
    if (!_hasCamera) FindCamera();
    Orient();
}

void FaceCamera::FindCamera() {
    CameraRig* rig = nullptr;
    if (!ServiceLocator::TryGet(rig)) return;
    if (Host::Camera* camera = rig->Camera.Get()) {
        _cameraTransform = camera->Object().Handle();
        _hasCamera = true;
    }
}

void FaceCamera::Orient() {
    Host::SceneObject* self = _transform.Get();
    Host::SceneObject* camera = _cameraTransform.Get();
    if (!_hasCamera || !self || !camera) return;
    const Host::Transform& c = camera->GetTransform();
    Host::Transform& t = self->GetTransform();
    // The target lies one camera-forward ahead of the object and is not the camera itself, so
    // objects side by side stay parallel.
    t.LookAt(t.Position() + c.Forward(), c.Up());
}

} // namespace Kestrine
