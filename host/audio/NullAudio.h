// Audio that plays nothing: headless runs without a summary, and the
// fallback when no output device opens. Every post returns 0.
#pragma once

#include "host/audio/Audio.h"

namespace Host {

class NullAudio final : public Audio {
public:
    PlayingId PostEvent(uint32_t, ObjectHandle) override { return 0; }
    using Audio::PostEvent;
    void SetState(uint32_t, uint32_t) override {}
    void SetSwitch(uint32_t, uint32_t, ObjectHandle) override {}
    void SetGameParameter(uint32_t, float, ObjectHandle) override {}
    void Stop(PlayingId, int, AudioCurve) override {}
    void StopAll(ObjectHandle) override {}
    void AddListener(ObjectHandle) override {}
    void RegisterEmitter(ObjectHandle) override {}
    void UnregisterEmitter(ObjectHandle) override {}
    void Update(double) override {}
};

} // namespace Host
