// Helpers around the scene's main camera.
#pragma once

#include "host/math/Math.h"

namespace Host {
class Camera;
class RectTransform;
class Scene;
} // namespace Host

namespace Kestrine {

struct CameraHelpers {
    // The scene's main camera. The scene tracks its enabled cameras as they
    // come and go, so a gone camera is never returned and the next one is found.
    static Host::Camera* MainCamera(const Host::Scene& scene);
    // The world point the camera (the main one when none is given) sees at
    // the UI position's place on the canvas.
    static Host::Vector3 UIWorildPosToCameraWorldPos(Host::Vector3 uiPos, const Host::RectTransform& uiObjectCanvas,
                                                     Host::Camera* camera = nullptr);
};

} // namespace Kestrine
