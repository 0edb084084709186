// Helpers around the scene's main camera.
#pragma once

#include "host/math/Math.h"
#include "host/scene/ObjectHandle.h"

namespace Host {
class Camera;
class RectTransform;
class Scene;
} // namespace Host

namespace Kestrine {

struct CameraHelpers {
    // The main camera, remembered and looked up again once the remembered one is gone.
    static Host::Camera* MainCamera(const Host::Scene& scene);
    // The world point the camera (the main one when none is given) sees at
    // the UI position's place on the canvas.
    static Host::Vector3 UIWorildPosToCameraWorldPos(Host::Vector3 uiPos, const Host::RectTransform& uiObjectCanvas,
                                                     Host::Camera* camera = nullptr);

private:
    static inline Host::ComponentHandle<Host::Camera> s_mainCamera;
    static inline const Host::Scene* s_mainCameraScene = nullptr;
};

} // namespace Kestrine
