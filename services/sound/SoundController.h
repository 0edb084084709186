// Applies the player's sound settings and pauses all audio around ads. Sits
// on a scene object; the events go out with that object as the emitter.
// When it wakes both saved mutes are applied again, so a player who muted
// music or sounds hears neither from the first frame of the next run, not
// even from objects enabled in the same scene load after it.
#pragma once

#include "host/scene/Behaviour.h"

namespace Kestrine {

class SettingsPlayerData;

class SoundController : public Host::Behaviour {
public:
    SoundController() = default;
    SoundController(const SoundController& other) : Host::Behaviour(other) {}

    template <class V>
    void Fields(V&) {}

    void Awake() override;
    // The record to use instead of the saved one (tests); before Awake.
    void UseSettings(SettingsPlayerData& settings) { settingsData = &settings; }

    // Reads the saved setting; writing saves it (when changed) and posts
    // "mute_music" / "unmute_music".
    bool MuteMusic() const;
    void SetMuteMusic(bool mute);
    // Likewise with SFX_VOLUME_SILENCE / SFX_VOLUME_RESET.
    bool MuteSounds() const;
    void SetMuteSounds(bool mute);
    // MASTER_VOLUME_SILENCE / MASTER_VOLUME_RESET; not stored, not counted.
    void SetAudioPaused(bool pause);

private:
    void Post(uint32_t eventId);
    SettingsPlayerData& Settings() const;

    SettingsPlayerData* settingsData = nullptr;
};

} // namespace Kestrine
