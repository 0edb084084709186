// Registers the camera behaviours for content under their type names:
// "Camera", "CameraBrain", "VirtualCamera", "OrbitalFollow", "AimComposer",
// "ImpulseSource".
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterCameras(BehaviourRegistry& registry);

} // namespace Host
