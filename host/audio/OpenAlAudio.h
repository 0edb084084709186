// The desktop's sound output over OpenAL Soft: the sound project's actions
// played as OpenAL sources, 3D ones at their emitters' positions, heard from
// the listener's object. Open() gives nullptr with a reason when no device
// opens or the project cannot be read; the caller then falls back to null.
//
// Sounds load once per file from the content root. At most kMaxVoices play
// at once; a new one-shot past that takes the oldest one-shot's place.
// Setting ALSOFT_DRIVERS / ALSOFT_CONF picks OpenAL Soft's back end (its
// wave writer records a run to a WAV file).
#pragma once

#include "host/audio/Audio.h"
#include "host/audio/SoundProject.h"
#include "host/content/ContentRoot.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Host {

class OpenAlAudio final : public Audio {
public:
    static constexpr size_t kMaxVoices = 48;

    // `projectPath`: the sound project inside the content root.
    static std::unique_ptr<OpenAlAudio> Open(const ContentRoot& content, const std::string& projectPath,
                                             std::string& error);
    ~OpenAlAudio() override;

    PlayingId PostEvent(uint32_t eventId, ObjectHandle emitter) override;
    using Audio::PostEvent;
    void SetState(uint32_t groupId, uint32_t stateId) override;
    void SetSwitch(uint32_t groupId, uint32_t switchId, ObjectHandle emitter) override;
    void SetGameParameter(uint32_t parameterId, float value, ObjectHandle emitter) override;
    void Stop(PlayingId playingId, int fadeMs, AudioCurve curve) override;
    void StopAll(ObjectHandle emitter) override;
    void AddListener(ObjectHandle object) override { _listener = object; }
    void RegisterEmitter(ObjectHandle) override {}
    void UnregisterEmitter(ObjectHandle object) override { StopAll(object); }
    void Update(double realDeltaSeconds) override;

    size_t PlayingVoices() const { return _voices.size(); }
    float BusGain(uint32_t busId) const;

private:
    struct Fade {
        float from = 1.0f, to = 1.0f;
        double elapsed = 0.0, duration = 0.0;
        AudioCurve curve = AudioCurve::Linear;
        float Value() const;
        bool Done() const { return elapsed >= duration; }
    };
    struct Voice {
        PlayingId id = 0;
        uint32_t eventId = 0;
        unsigned source = 0;
        ObjectHandle emitter;
        const SoundAction* action = nullptr;
        Fade fade;
        bool stopping = false;
    };
    struct Bus {
        SoundBus def;
        Fade fade; // the bus's own volume over time
    };
    struct Impl;

    explicit OpenAlAudio(std::unique_ptr<Impl> impl);
    unsigned Buffer(const std::string& file);
    const std::string* Pick(const SoundAction& action, ObjectHandle emitter) const;
    float Parameter(uint32_t id, ObjectHandle emitter) const;
    void StartVoice(PlayingId id, uint32_t eventId, const SoundAction& action, ObjectHandle emitter);
    void StopVoice(Voice& voice, int fadeMs, AudioCurve curve);
    void Free(Voice& voice);
    void Place(const Voice& voice) const;

    std::unique_ptr<Impl> _impl;
    SoundProject _project;
    ContentRoot _content;
    std::map<std::string, unsigned> _buffers; // 0: failed to load (logged once)
    std::map<uint32_t, Bus> _buses;
    std::vector<Voice> _voices;
    std::map<uint32_t, uint32_t> _states;
    // Keyed by (emitter, group or parameter); an emitter by its index and generation.
    std::map<std::pair<uint64_t, uint32_t>, uint32_t> _switches;
    std::map<std::pair<uint64_t, uint32_t>, float> _parameters;
    std::map<uint32_t, float> _globalParameters;
    ObjectHandle _listener;
    PlayingId _nextId = 1;
};

} // namespace Host
