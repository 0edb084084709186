// The scene side of a weapon in a character's hand: the muzzle, the camera
// impulse of a shot, the muzzle effects and the weapon's sounds. Out in a
// hand it plays its idle loop and equip sound; put away, it fades the loop.
#pragma once

#include "host/audio/AudioReferences.h"
#include "host/camera/ImpulseSource.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Kestrine {

class Gun : public Host::Behaviour {
public:
    Host::ObjectHandle bulletSpawnPoint;
    Host::ComponentHandle<Host::ImpulseSource> impulseSource;
    // Unset: the gun has no effects list (a muzzle request then waits).
    std::optional<std::vector<Host::ComponentHandle<Host::ParticleSystem>>> vfx;
    Host::SwitchReference gunType; // the shot sound's variant
    Host::EventReference gunIdleSound;
    Host::EventReference gunEquipSound;
    uint32_t gunIdleSoundPlayingId = 0; // the idle loop playing; 0 = none
    int gunIdleSoundFadeTime = 100;     // milliseconds

    template <class V>
    void Fields(V& v) {
        v("bulletSpawnPoint", bulletSpawnPoint);
        v("impulseSource", impulseSource);
        v("vfx", vfx);
        v("gunType", gunType);
        v("gunIdleSound", gunIdleSound);
        v("gunEquipSound", gunEquipSound);
        v("gunIdleSoundFadeTime", gunIdleSoundFadeTime);
    }

    // The shot with the gun's type switch; nothing without a valid switch.
    void PlayShotSound();

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace Kestrine
