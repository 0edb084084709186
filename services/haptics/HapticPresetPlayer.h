// Plays one designer-chosen preset when the scene calls Play.
#pragma once

#include "host/haptics/Haptics.h"
#include "host/scene/Behaviour.h"

namespace Kestrine {

// The haptics are looked up in the scene at each Play, so nothing is cached, and without them the
// call does nothing.
class HapticPresetPlayer : public Host::Behaviour {
public:
    Host::HapticPreset _preset = Host::HapticPreset::None;
    template <class V>
    void Fields(V& v) {
        v("_preset", _preset);
    }
    void Play() {
        if (Host::Haptics* haptics = Host::Haptics::Find(GetScene())) haptics->Play(_preset);
    }
    // Lets a message sent by name reach Play; false tells that the name was not handled.
    bool OnMessage(std::string_view name, const std::any&) override {
        if (name != "Play") return false;
        Play();
        return true;
    }
};

} // namespace Kestrine
