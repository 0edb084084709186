// The camera set of the game: the main camera with its brain, the camera of
// world-space UI, and the four virtual cameras the systems switch between.
// A behaviour on the root of a rig template.
#pragma once

#include "host/camera/Camera.h"
#include "host/camera/CameraBrain.h"
#include "host/camera/VirtualCamera.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

class CameraRig : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Camera> Camera;
    Host::ComponentHandle<Host::CameraBrain> Brain;
    Host::ComponentHandle<Host::Camera> WorldUICamera;
    Host::ComponentHandle<Host::VirtualCamera> PlayerCamera;
    Host::ComponentHandle<Host::VirtualCamera> RagDollCamera;
    Host::ComponentHandle<Host::VirtualCamera> CarCamera;
    Host::ComponentHandle<Host::VirtualCamera> WastedCamera;

    template <class V>
    void Fields(V& v) {
        v("Camera", Camera);
        v("Brain", Brain);
        v("WorldUICamera", WorldUICamera);
        v("PlayerCamera", PlayerCamera);
        v("RagDollCamera", RagDollCamera);
        v("CarCamera", CarCamera);
        v("WastedCamera", WastedCamera);
    }

    // Player, car and wasted cameras follow and look at baseRoot; the ragdoll
    // camera follows baseRoot and looks at ragDollRoot.
    void SetPlayerTarget(Host::ObjectHandle baseRoot, Host::ObjectHandle ragDollRoot);
};

} // namespace Kestrine
