/*
 * Converts points between world, viewport and screen space and builds rays through the view. The
 * matrices are rebuilt from the object's pose and the lens fields on each call, so changes to
 * either take effect at once. The screen versions only scale by the pixel size and rely on the
 * viewport versions.
 */
#include "host/camera/Camera.h"

#include "host/scene/Scene.h"
#include "host/ui/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Host {

Camera* Camera::Main(const Scene& scene) {
    for (Camera* camera : scene.Tracked<Camera>())
        if (camera->Object().CompareTag(MainCameraTag)) return camera;
    return nullptr;
}

float Camera::Aspect() const {
    if (aspectOverride > 0.0f) return aspectOverride;
    return float(Screen::Width()) / float(Screen::Height());
}

Matrix4x4 Camera::ViewMatrix() const {
    // Camera space has no scale: build from the world pose only.
    const Transform& transform = GetTransform();
    Matrix4x4 world = glm::translate(Matrix4x4(1.0f), transform.Position()) * glm::mat4_cast(transform.Rotation());
    return glm::inverse(world);
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    Vector4 view = ViewMatrix() * Vector4(world, 1.0f);
    Vector4 clip = ProjectionMatrix() * view;
    // Clip w is the depth along the view, which is 0 for a point in the camera's own plane; the
    // small value avoids dividing by zero.
    float w = clip.w != 0.0f ? clip.w : 1e-6f;
    return Vector3(0.5f + 0.5f * clip.x / w, 0.5f + 0.5f * clip.y / w, view.z);
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    Vector3 viewport = WorldToViewportPoint(world);
    return Vector3(viewport.x * float(Screen::Width()), viewport.y * float(Screen::Height()), viewport.z);
}

// Undoes WorldToViewportPoint without inverting a matrix. With a 60 degree field of view and
// aspect 1, (1, 0.5, 10) becomes local (5.77, 0, 10), since tan 30 is 0.577.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    float halfHeight = std::tan(glm::radians(fieldOfView) * 0.5f);
    float halfWidth = halfHeight * Aspect();
    Vector3 local((viewport.x * 2.0f - 1.0f) * halfWidth * viewport.z,
                  (viewport.y * 2.0f - 1.0f) * halfHeight * viewport.z, viewport.z);
    const Transform& transform = GetTransform();
    return transform.Position() + transform.Rotation() * local;
}

Ray Camera::ViewportPointToRay(Vector2 viewport) const {
    Vector3 origin = ViewportToWorldPoint(Vector3(viewport, nearClipPlane));
    // One unit deeper than the origin, so the difference has a length to normalize.
    Vector3 far = ViewportToWorldPoint(Vector3(viewport, 1.0f + nearClipPlane));
    return Ray{origin, glm::normalize(far - origin)};
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
    return ViewportPointToRay(Vector2(screen.x / float(Screen::Width()), screen.y / float(Screen::Height())));
}

} // namespace Host
