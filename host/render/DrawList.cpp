/*
 * Turns a camera's world pose and lens settings into the view and projection matrices a frame is
 * drawn with.
 */
#include "host/render/DrawList.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Host {

DrawCamera DrawCamera::FromPose(Vector3 position, Quaternion rotation, float fieldOfViewDegrees, float aspect,
                                float nearClip, float farClip) {
    DrawCamera camera;
    const Matrix4x4 pose = glm::translate(Matrix4x4(1.0f), position) * glm::mat4_cast(rotation);
    // The pose takes camera space to world space, so the view is its inverse.
    camera.view = glm::inverse(pose);
    // Left-handed: +z into the screen, depth -w..w.
    camera.projection = glm::perspectiveLH_NO(glm::radians(fieldOfViewDegrees), aspect, nearClip, farClip);
    camera.position = position;
    return camera;
}

} // namespace Host
