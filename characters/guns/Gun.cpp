/*
 * Drives a weapon's sounds through the scene's audio, with the weapon's own object as the emitter.
 * Enabling starts the idle loop and keeps its playing id, which disabling needs to fade out that
 * loop alone. Without audio in the scene nothing is played.
 */
#include "characters/guns/Gun.h"

#include "host/audio/Audio.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

namespace {

constexpr const char* kShotEvent = "GUN_SHOT";

} // namespace

void Gun::OnEnable() {
    Host::Audio* audio = Host::Audio::Find(GetScene());
    if (!audio) return;
    if (gunIdleSound.IsValid()) gunIdleSoundPlayingId = audio->PostEvent(gunIdleSound.id, Object().Handle());
    if (gunEquipSound.IsValid()) audio->PostEvent(gunEquipSound.id, Object().Handle());
}

void Gun::OnDisable() {
    // The stored id stays: a later enable overwrites it.
    if (gunIdleSoundPlayingId == 0) return;
    if (Host::Audio* audio = Host::Audio::Find(GetScene()))
        audio->Stop(gunIdleSoundPlayingId, gunIdleSoundFadeTime, Host::AudioCurve::Logarithmic);
}

void Gun::PlayShotSound() {
    if (!gunType.IsValid()) return;
    Host::Audio* audio = Host::Audio::Find(GetScene());
    if (!audio) return;
    // The switch has to be set on the same object before the event is posted, because it selects
    // the variant that event plays.
    audio->SetSwitch(gunType.groupId, gunType.id, Object().Handle());
    audio->PostEvent(kShotEvent, Object().Handle());
}

} // namespace Kestrine
