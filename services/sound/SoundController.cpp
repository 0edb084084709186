/*
 * Each mute change is written to the settings record first and then sent to the scene's audio as
 * an event, so the choice is kept even when the scene has no audio.
 */
#include "services/sound/SoundController.h"

#include "host/audio/Audio.h"
#include "host/scene/SceneObject.h"
#include "services/settings/SettingsPlayerData.h"
#include "services/sound/SoundIds.h"

namespace Kestrine {

SettingsPlayerData& SoundController::Settings() const {
    // Covers calls made before Awake has set the pointer.
    return settingsData ? *settingsData : SettingsPlayerData::Get();
}

void SoundController::Awake() {
    if (!settingsData) settingsData = &SettingsPlayerData::Get();
    // Writing the value just read changes nothing in the record; the call is for its event, which
    // is posted for unmuted too.
    SetMuteSounds(settingsData->MuteSounds());
    SetMuteMusic(settingsData->MuteMusic());
}

bool SoundController::MuteMusic() const { return Settings().MuteMusic(); }

void SoundController::SetMuteMusic(bool mute) {
    Settings().SetMuteMusic(mute);
    // Posted by name because SoundEventIds has no music mute ids.
    if (Host::Audio* audio = Host::Audio::Find(GetScene()))
        audio->PostEvent(mute ? "mute_music" : "unmute_music", Object().Handle());
}

bool SoundController::MuteSounds() const { return Settings().MuteSounds(); }

void SoundController::SetMuteSounds(bool mute) {
    Settings().SetMuteSounds(mute);
    Post(mute ? SoundEventIds::SFX_VOLUME_SILENCE : SoundEventIds::SFX_VOLUME_RESET);
}

void SoundController::SetAudioPaused(bool pause) {
    Post(pause ? SoundEventIds::MASTER_VOLUME_SILENCE : SoundEventIds::MASTER_VOLUME_RESET);
}

void SoundController::Post(uint32_t eventId) {
    if (Host::Audio* audio = Host::Audio::Find(GetScene())) audio->PostEvent(eventId, Object().Handle());
}

} // namespace Kestrine
