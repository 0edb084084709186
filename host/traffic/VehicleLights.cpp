/*
 * Keeps the wanted lamp states apart from the shown ones: the setters only note a wish, and
 * UpdateLights switches scene objects where the two differ. Initialise brings flags and lamps to
 * off together, so the later comparisons start from what is really shown.
 */
#include "host/traffic/VehicleLights.h"

#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"

namespace Host {

namespace {

void Show(const std::vector<ObjectHandle>& lamps, bool on) {
    for (const ObjectHandle& handle : lamps)
        if (SceneObject* lamp = handle.Get(); lamp && lamp->ActiveSelf() != on) lamp->SetActive(on);
}

void MakeUnlit(const std::vector<ObjectHandle>& lamps) {
    for (const ObjectHandle& handle : lamps)
        if (SceneObject* lamp = handle.Get())
            for (MeshRenderer* renderer : lamp->GetBehavioursInChildren<MeshRenderer>(true))
                renderer->GetMaterial()->unlit = true;
}

} // namespace

void VehicleLights::Initialise() {
    MakeUnlit(brakeLights);
    MakeUnlit(reverseLights);
    _brakeWanted = _reverseWanted = _brakeOn = _reverseOn = false;
    Show(brakeLights, false);
    Show(reverseLights, false);
}

void VehicleLights::UpdateLights(float time) {
    _lastUpdate = time;
    // The assignment inside the call records the new state, so an unchanged wish touches no lamp
    // next time.
    if (_brakeWanted != _brakeOn) Show(brakeLights, _brakeOn = _brakeWanted);
    if (_reverseWanted != _reverseOn) Show(reverseLights, _reverseOn = _reverseWanted);
}

} // namespace Host
