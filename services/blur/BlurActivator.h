// Turns the main camera's blur on while its object (as a rule a window) is
// active, and off when it goes: the camera is the registered camera rig's,
// else a blur camera set by the designers.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "services/blur/BlurCamera.h"

namespace Kestrine {

class BlurActivator : public Host::Behaviour {
public:
    Host::ComponentHandle<BlurCamera> blurCamera;

    template <class V>
    void Fields(V& v) {
        v("blurCamera", blurCamera);
    }

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Kestrine
