// A camera on a scene object: perspective projection along the object's +z
// (left-handed, +y up), vertical field of view in degrees. The main camera
// is the first active, enabled camera whose object is tagged "Primary".
//
// Viewport coordinates: (0, 0) lower-left, (1, 1) upper-right; z is the
// distance along the view direction (negative behind the camera).
// Screen coordinates are viewport times the screen's pixel size.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

#include <cstdint>

namespace Host {

class Scene;

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f}; // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
public:
    static constexpr const char* MainCameraTag = "Primary";

    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    int32_t cullingMask = -1; // every layer
    float depth = 0.0f;       // draw order among cameras
    // <= 0: the screen's aspect ratio.
    float aspectOverride = 0.0f;

    template <class V>
    void Fields(V& v) {
        v("fieldOfView", fieldOfView);
        v("nearClipPlane", nearClipPlane);
        v("farClipPlane", farClipPlane);
        v("cullingMask", cullingMask);
        v("depth", depth);
        v("aspectOverride", aspectOverride);
    }

    // Read from the scene's registry of enabled cameras (a few), not a search of the scene.
    static Camera* Main(const Scene& scene);

    float Aspect() const;
    // World to camera space (camera space is left-handed, +z forward).
    Matrix4x4 ViewMatrix() const;
    // Camera space to clip space, depth -w..w.
    Matrix4x4 ProjectionMatrix() const;
    Matrix4x4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Ray ViewportPointToRay(Vector2 viewport) const;
    Ray ScreenPointToRay(Vector2 screen) const;
    bool IsLayerVisible(int layer) const { return (cullingMask >> layer) & 1; }
};

} // namespace Host
