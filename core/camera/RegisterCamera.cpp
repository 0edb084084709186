#include "core/camera/RegisterCamera.h"

#include "core/camera/BrainCullingMask.h"
#include "core/camera/CameraRig.h"
#include "host/camera/AimComposer.h"
#include "host/camera/ImpulseSource.h"
#include "host/camera/OrbitalFollow.h"
#include "host/content/BehaviourRegistry.h"

namespace Kestrine {

void RegisterCamera(Host::BehaviourRegistry& registry) {
    registry.Register<Host::Camera>("Camera");
    registry.Register<Host::CameraBrain>("CameraBrain");
    registry.Register<Host::VirtualCamera>("VirtualCamera");
    registry.Register<Host::OrbitalFollow>("OrbitalFollow");
    registry.Register<Host::AimComposer>("AimComposer");
    registry.Register<Host::ImpulseSource>("ImpulseSource");
    registry.Register<CameraRig>("CameraRig");
    registry.Register<VirtualCameraCullingMask>("VirtualCameraCullingMask");
    registry.Register<BrainCullingMask>("BrainCullingMask");
    registry.Register<SyncCamerasFov>("SyncCamerasFov");
}

} // namespace Kestrine
