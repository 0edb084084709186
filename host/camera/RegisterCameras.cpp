/*
 * Binds the camera behaviour types to their content names, one Register call each. Content refers
 * to a type by the string given here, so changing a string affects content that uses the old one.
 */
#include "host/camera/RegisterCameras.h"

#include "host/camera/AimComposer.h"
#include "host/camera/Camera.h"
#include "host/camera/CameraBrain.h"
#include "host/camera/ImpulseSource.h"
#include "host/camera/OrbitalFollow.h"
#include "host/camera/VirtualCamera.h"
#include "host/content/BehaviourRegistry.h"

namespace Host {

void RegisterCameras(BehaviourRegistry& registry) {
    registry.Register<Camera>("Camera");
    registry.Register<CameraBrain>("CameraBrain");
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<OrbitalFollow>("OrbitalFollow");
    registry.Register<AimComposer>("AimComposer");
    registry.Register<ImpulseSource>("ImpulseSource");
}

} // namespace Host
