// The body of a virtual camera that orbits its Follow target: the camera
// sits at followOffset (x right, y up, z forward) turned by the heading =
// target's yaw + HeadingBias + XAxisValue, damped per axis (seconds) in that
// heading's frame. The heading holds in the world while the target turns
// (XAxisValue takes up the turn), so a stick read relative to the camera
// keeps its meaning; with recentring on, XAxisValue returns to 0 (behind the
// target) over recenteringTime after recenterWaitTime; RecenterNow() snaps it.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Behaviour.h"

namespace Host {

class VirtualCamera;

class OrbitalFollow : public Behaviour {
public:
    Vector3 followOffset{0.0f, 3.0f, -6.0f};
    Vector3 damping{1.0f, 1.0f, 1.0f};
    float HeadingBias = 0.0f;
    float XAxisValue = 0.0f;
    bool recenteringEnabled = false;
    float recenterWaitTime = 1.0f;
    float recenteringTime = 2.0f;

    template <class V>
    void Fields(V& v) {
        v("followOffset", followOffset);
        v("damping", damping);
        v("HeadingBias", HeadingBias);
        v("XAxisValue", XAxisValue);
        v("recenteringEnabled", recenteringEnabled);
        v("recenterWaitTime", recenterWaitTime);
        v("recenteringTime", recenteringTime);
    }

    void RecenterNow() { XAxisValue = 0.0f; }
    // Player input on the orbit: restarts the recentring wait.
    void AddInput(float degrees) {
        XAxisValue += degrees;
        _sinceInput = 0.0f;
    }

    void UpdateBody(VirtualCamera& camera, float deltaTime);

private:
    float _sinceInput = 0.0f;
    float _lastTargetYaw = 0.0f;
    bool _hasTargetYaw = false;
};

} // namespace Host
