/*
 * Moves a camera towards an offset from its Follow target, turned by a heading about the vertical
 * axis. The yaw remembered from the last call lets the orbit angle cancel the target's turning.
 */
#include "host/camera/OrbitalFollow.h"

#include "host/camera/Damping.h"
#include "host/camera/VirtualCamera.h"
#include "host/scene/SceneObject.h"

#include <cmath>

namespace Host {

void OrbitalFollow::UpdateBody(VirtualCamera& camera, float deltaTime) {
    SceneObject* target = camera.Follow.Get();
    if (!target) return;
    _sinceInput += deltaTime;
    Vector3 forward = target->GetTransform().Forward();
    float targetYaw = glm::degrees(std::atan2(forward.x, forward.z));
    // If the target turns from 0 to 30 degrees, XAxisValue goes from 0 to -30 and the heading is
    // unchanged. The first call has no earlier yaw to compare.
    if (_hasTargetYaw) XAxisValue = DeltaAngle(0.0f, XAxisValue - DeltaAngle(_lastTargetYaw, targetYaw));
    _lastTargetYaw = targetYaw;
    _hasTargetYaw = true;
    if (recenteringEnabled && _sinceInput >= recenterWaitTime)
        XAxisValue *= 1.0f - DampAmount(recenteringTime, deltaTime);

    float heading = targetYaw + HeadingBias + XAxisValue;
    Quaternion headingRotation = glm::angleAxis(glm::radians(heading), Vector3(0.0f, 1.0f, 0.0f));
    Vector3 goal = target->GetTransform().Position() + headingRotation * followOffset;

    Transform& transform = camera.GetTransform();
    // Snaps to the goal; VirtualCamera::LateUpdate sets the flag again afterwards.
    if (!camera.PreviousStateIsValid) {
        transform.SetPosition(goal);
        return;
    }
    // Damp in the heading's frame so each axis keeps its own time.
    Vector3 delta = glm::inverse(headingRotation) * (goal - transform.Position());
    Vector3 step(delta.x * DampAmount(damping.x, deltaTime), delta.y * DampAmount(damping.y, deltaTime),
                 delta.z * DampAmount(damping.z, deltaTime));
    transform.SetPosition(transform.Position() + headingRotation * step);
}

} // namespace Host
