/*
 * Registers the behaviours that camera rig templates are built from, each under the name given as
 * text. Changing such a text breaks the content that uses it, even if the class keeps its name.
 */
#include "core/camera/RegisterCamera.h"

#include "core/camera/BrainCullingMask.h"
#include "core/camera/CameraRig.h"
#include "host/camera/RegisterCameras.h"
#include "host/content/BehaviourRegistry.h"

namespace Kestrine {

void RegisterCamera(Host::BehaviourRegistry& registry) {
    // The rig templates are made of the host's cameras.
    Host::RegisterCameras(registry);
    registry.Register<CameraRig>("CameraRig");
    registry.Register<VirtualCameraCullingMask>("VirtualCameraCullingMask");
    registry.Register<BrainCullingMask>("BrainCullingMask");
    registry.Register<SyncCamerasFov>("SyncCamerasFov");
}

} // namespace Kestrine
