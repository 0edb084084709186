/*
 * Finds the main camera and maps a UI position to the world by way of the camera's viewport.
 */
#include "core/utils/CameraHelpers.h"

#include "host/camera/Camera.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/ui/RectTransform.h"

namespace Kestrine {

Host::Camera* CameraHelpers::MainCamera(const Host::Scene& scene) { return Host::Camera::Main(scene); }

Host::Vector3 CameraHelpers::UIWorildPosToCameraWorldPos(Host::Vector3 uiPos, const Host::RectTransform& uiObjectCanvas,
                                                         Host::Camera* camera) {
    if (!camera) camera = MainCamera(uiObjectCanvas.GetScene());
    if (!camera) return Host::Vector3(0.0f);
    const Host::Transform& transform = uiObjectCanvas.Object().GetTransform();
    const Host::Rect rect = uiObjectCanvas.LocalRect();
    const Host::Vector3 canvas = transform.Position();
    const float w = rect.width * transform.LocalScale().x, h = rect.height * transform.LocalScale().y;
    // A canvas without size would divide by zero below, so the middle of the view is used.
    if (w == 0 || h == 0) return camera->ViewportToWorldPoint({0.5f, 0.5f, 0.0f});
    // Takes the canvas position as its centre: with canvas.x 100, w 200 and uiPos.x 150 the
    // viewport x is (150 - 100 + 100) / 200 = 0.75.
    return camera->ViewportToWorldPoint({(uiPos.x - canvas.x + w / 2) / w, (uiPos.y - canvas.y + h / 2) / h, 0.0f});
}

} // namespace Kestrine
