/*
 * Aims the rig's virtual cameras at the player by setting their Follow and LookAt targets,
 * skipping each camera whose handle yields nothing, so a partly filled rig is accepted.
 */
#include "core/camera/CameraRig.h"

namespace Kestrine {

void CameraRig::SetPlayerTarget(Host::ObjectHandle baseRoot, Host::ObjectHandle ragDollRoot) {
    for (const auto* handle : {&PlayerCamera, &CarCamera, &WastedCamera})
        if (Host::VirtualCamera* camera = handle->Get()) {
            camera->Follow = baseRoot;
            camera->LookAt = baseRoot;
        }
    if (Host::VirtualCamera* camera = RagDollCamera.Get()) {
        camera->Follow = baseRoot;
        camera->LookAt = ragDollRoot;
    }
}

} // namespace Kestrine
