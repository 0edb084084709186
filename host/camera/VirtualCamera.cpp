/*
 * Runs a camera's body step before its aim step, so the aim uses the new position.
 */
#include "host/camera/VirtualCamera.h"

#include "host/camera/AimComposer.h"
#include "host/camera/OrbitalFollow.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Host {

namespace {
// Shared by all virtual cameras; a later enable gets a higher number, which CameraBrain compares
// on equal Priority.
uint64_t g_activations = 0;
} // namespace

void VirtualCamera::OnEnable() { _activationSequence = ++g_activations; }

void VirtualCamera::LateUpdate() {
    float deltaTime = GetTime().DeltaTime();
    if (OrbitalFollow* body = Object().GetBehaviour<OrbitalFollow>(); body && body->Enabled())
        body->UpdateBody(*this, deltaTime);
    if (AimComposer* aim = Object().GetBehaviour<AimComposer>(); aim && aim->Enabled())
        aim->UpdateAim(*this, deltaTime);
    PreviousStateIsValid = true;
}

} // namespace Host
