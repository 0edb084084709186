/*
 * Turns a camera towards its target by comparing the present and wanted directions as yaw and
 * pitch in degrees. VirtualCamera::LateUpdate runs this after the body step, so it aims from the
 * position just set.
 */
#include "host/camera/AimComposer.h"

#include "host/camera/Damping.h"
#include "host/camera/VirtualCamera.h"
#include "host/scene/SceneObject.h"

#include <cmath>

namespace Host {

namespace {
// Gives the shortest signed turn: from 350 to 10, the raw -340 becomes +20, so damping never goes
// the long way round.
float AngleBetweenHeadings(float from, float to) {
    float delta = std::fmod(to - from, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    if (delta < -180.0f) delta += 360.0f;
    return delta;
}
} // namespace

void AimComposer::UpdateAim(VirtualCamera& camera, float deltaTime) {
    SceneObject* target = camera.LookAt.Get();
    if (!target) target = camera.Follow.Get();
    if (!target) return;
    Transform& transform = camera.GetTransform();
    Vector3 toTarget = target->GetTransform().Position() + trackedObjectOffset - transform.Position();
    // Too close to give a direction; normalizing could divide by zero, so the rotation stays.
    if (glm::length(toTarget) < 1e-5f) return;
    Vector3 dir = glm::normalize(toTarget);
    float goalYaw = glm::degrees(std::atan2(dir.x, dir.z));
    float goalPitch = -glm::degrees(std::asin(glm::clamp(dir.y, -1.0f, 1.0f))); // +x pitch looks down
    Vector3 forward = transform.Forward();
    float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    float pitch = -glm::degrees(std::asin(glm::clamp(forward.y, -1.0f, 1.0f)));
    if (camera.PreviousStateIsValid) {
        yaw += AngleBetweenHeadings(yaw, goalYaw) * DampAmount(horizontalDamping, deltaTime);
        pitch += (goalPitch - pitch) * DampAmount(verticalDamping, deltaTime);
    } else {
        yaw = goalYaw;
        pitch = goalPitch;
    }
    // Roll is reset to 0.
    transform.SetEulerAngles(Vector3(pitch, yaw, 0.0f));
}

} // namespace Host
