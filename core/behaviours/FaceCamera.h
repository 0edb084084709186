// Keeps its object facing the camera plane: it looks along the main
// camera's forward, with the camera's up. Waits for the camera rig to be
// registered.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

namespace Kestrine {

class FaceCamera : public Host::Behaviour {
public:
    void Awake() override;
    void Update() override;

private:
    void FindCamera();
    void Orient();

    Host::ObjectHandle _transform;
    bool _hasCamera = false;
    Host::ObjectHandle _cameraTransform;
};

} // namespace Kestrine
