/*
 * Passes one velocity with this source's duration to every CameraBrain that FindAll returns.
 */
#include "host/camera/ImpulseSource.h"

#include "host/camera/CameraBrain.h"
#include "host/scene/Scene.h"

namespace Host {

void ImpulseSource::GenerateImpulse(const Vector3& velocity) {
    for (CameraBrain* brain : GetScene().FindAll<CameraBrain>()) brain->AddImpulse(velocity, duration);
}

} // namespace Host
