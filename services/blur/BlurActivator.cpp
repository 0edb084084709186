/*
 * Enabling prefers the registered rig's camera and stores its handle in blurCamera, so that
 * disabling switches off the blur that was switched on without another lookup.
 */
#include "services/blur/BlurActivator.h"

#include "core/camera/CameraRig.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void BlurActivator::OnEnable() {
    CameraRig* rig = nullptr;
    if (ServiceLocator::TryGet(rig))
        if (Host::Camera* camera = rig->Camera.Get()) blurCamera = camera->Object().GetHandle<BlurCamera>();
    if (BlurCamera* blur = blurCamera.Get()) blur->SetEnabled(true);
}

void BlurActivator::OnDisable() {
    if (BlurCamera* blur = blurCamera.Get()) blur->SetEnabled(false);
}

} // namespace Kestrine
