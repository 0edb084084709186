// The audio middleware the game talks to. Everything is addressed by 32-bit
// ids (AudioId.h: FNV-1 of the lower-cased sound project name) and posted on
// an emitter: the scene object the sound comes from.
//
//     Host::Audio* audio = Host::Audio::Find(GetScene());   // nullptr: no sound
//     if (audio && gunIdleSound.IsValid())
//         _idleId = audio->PostEvent(gunIdleSound.id, Object().Handle());
//     ...
//     audio->Stop(_idleId, 100, Host::AudioCurve::Logarithmic);
//     audio->SetSwitch(gunType.groupId, gunType.id, Object().Handle());
//     audio->SetGameParameter(AudioId("rtpc_car_speed"), 0.4f, Object().Handle());
//
// Rules every back end keeps:
// - unknown ids are ignored (nothing thrown, nothing logged per call);
// - posting a looping event that already plays on the same emitter keeps the
//   one loop and returns its playing id, so a caller may post it every frame;
// - a playing id is never 0; 0 means nothing plays (Stop(0, ...) does nothing);
// - states are global; switches and game parameters are per emitter (an
//   empty handle sets a game parameter globally);
// - the listener and the emitters follow their objects' positions each
//   frame; a destroyed emitter's sounds stop.
//
// Back ends: NullAudio (headless), RecordingAudio (tests and the headless
// summary), OpenAlAudio (desktop). Attach() binds one to an engine's scene so
// behaviours find it; it is ticked in the engine's Render phase on real time,
// so fades run at time scale 0 too.
#pragma once

#include "host/audio/AudioId.h"
#include "host/scene/ObjectHandle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Host {

class Engine;
class Scene;

using PlayingId = uint32_t;

// The shape of a fade.
enum class AudioCurve { Linear, Logarithmic, Exponential, SCurve };

class Audio {
public:
    Audio();
    virtual ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The audio bound to a scene, or nullptr.
    static Audio* Find(const Scene& scene);
    // Binds this to the engine's scene (one audio per scene), ticks it every
    // frame and adds its summary line. Unbound on destruction.
    void Attach(Engine& engine);

    virtual PlayingId PostEvent(uint32_t eventId, ObjectHandle emitter) = 0;
    PlayingId PostEvent(std::string_view eventName, ObjectHandle emitter) {
        return PostEvent(AudioId(eventName), emitter);
    }
    virtual void SetState(uint32_t groupId, uint32_t stateId) = 0;
    virtual void SetSwitch(uint32_t groupId, uint32_t switchId, ObjectHandle emitter) = 0;
    virtual void SetGameParameter(uint32_t parameterId, float value, ObjectHandle emitter) = 0;
    // Stops one playing instance, fading out over fadeMs (0: at once).
    virtual void Stop(PlayingId playingId, int fadeMs, AudioCurve curve) = 0;
    // Stops every sound of one emitter.
    virtual void StopAll(ObjectHandle emitter) = 0;

    virtual void AddListener(ObjectHandle object) = 0;
    virtual void RegisterEmitter(ObjectHandle object) = 0;
    virtual void UnregisterEmitter(ObjectHandle object) = 0;

    // Follows objects, runs fades, frees finished sounds.
    virtual void Update(double realDeltaSeconds) = 0;
    // One line for the end-of-run summary; empty: none.
    virtual std::string SummaryLine() const { return {}; }

private:
    Scene* _scene = nullptr;
    std::shared_ptr<Audio*> _self;
};

} // namespace Host
