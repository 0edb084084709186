// A virtual camera: a pose and lens that the brain on the main camera copies
// (or blends to) while this one is live. The highest Priority among active,
// enabled virtual cameras is live; on a tie the one enabled most recently.
// Follow and LookAt name the targets that the camera's body and aim steps
// (OrbitalFollow, AimComposer) work from; without them the camera keeps the
// pose of its own object.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>

namespace Host {

class VirtualCamera : public Behaviour {
public:
    // Body and aim steps run first, then the brain.
    static constexpr int kExecutionOrder = 900;

    int Priority = 10;
    ObjectHandle Follow;
    ObjectHandle LookAt;
    float fieldOfView = 60.0f;
    // False asks the body and aim steps to snap to their goal at the next
    // update instead of damping towards it (set again after that update).
    bool PreviousStateIsValid = true;

    template <class V>
    void Fields(V& v) {
        v("Priority", Priority);
        v("Follow", Follow);
        v("LookAt", LookAt);
        v("fieldOfView", fieldOfView);
    }

    VirtualCamera() = default;
    VirtualCamera(const VirtualCamera& other)
        : Behaviour(other), Priority(other.Priority), Follow(other.Follow), LookAt(other.LookAt),
          fieldOfView(other.fieldOfView) {}

    uint64_t ActivationSequence() const { return _activationSequence; }
    void OnEnable() override;

    // Called by the brain once per frame while the camera is live or blending.
    void LateUpdate() override;

private:
    uint64_t _activationSequence = 0;
};

} // namespace Host
