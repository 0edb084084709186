// The player's sound and vibration settings, one saved record. Writing a
// property saves the record only when the value changes.
#pragma once

#include "core/data/PlayerDataBase.h"

namespace Kestrine {

struct SettingsData {
    bool MuteSounds = false;
    bool MuteMusic = false;
    bool DisableVibro = false; // carried unchanged; nothing reads it

    template <class V>
    void Fields(V& v) {
        v("MuteSounds", MuteSounds);
        v("MuteMusic", MuteMusic);
        v("DisableVibro", DisableVibro);
    }
};

class SettingsPlayerData : public PlayerDataBase<SettingsData, SettingsPlayerData> {
public:
    std::string_view ClassName() const override { return "SettingsPlayerData"; }

    bool MuteSounds() const { return Data().MuteSounds; }
    void SetMuteSounds(bool value) { Write(Data().MuteSounds, value); }
    bool MuteMusic() const { return Data().MuteMusic; }
    void SetMuteMusic(bool value) { Write(Data().MuteMusic, value); }
    bool DisableVibro() const { return Data().DisableVibro; }
    void SetDisableVibro(bool value) { Write(Data().DisableVibro, value); }

private:
    void Write(bool& field, bool value) {
        if (field == value) return;
        field = value;
        SaveData();
    }
};

} // namespace Kestrine
