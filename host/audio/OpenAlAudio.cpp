/*
 * Turns posted events into OpenAL sources and keeps them up to date once per frame. Opening parses
 * the sound project, makes a context current and loads the sounds; after that a post looks up its
 * event and runs the actions, which start voices, fade them out or move a bus volume. States,
 * switches and parameters are only stored when set: the first two are read when a voice starts,
 * parameters whenever a voice is placed. Update moves all fades on, follows the listener and frees
 * finished voices, so a stop is complete only there. Voices point into the project's action lists,
 * which must therefore stay unchanged while anything plays.
 */
#include "host/audio/OpenAlAudio.h"

#include "host/audio/WavFile.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>

namespace Host {

namespace {

// Index in the high half, generation in the low: index 5, generation 2 gives 0x0000000500000002. A
// later object that reuses the index under another generation gets another key, so it does not
// inherit old switches or parameters.
uint64_t EmitterKey(const ObjectHandle& object) { return uint64_t(object.Index()) << 32 | object.Generation(); }

// Every curve runs from 0 at t = 0 to 1 at t = 1, so a fade meets its end values whichever is
// chosen. At t = 0.5 they give about 0.74 (logarithmic), 0.125 (exponential), 0.5 (S-curve) and
// 0.5 (linear).
float Shape(float t, AudioCurve curve) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (curve) {
    case AudioCurve::Logarithmic:
        return std::log10(1.0f + 9.0f * t);
    case AudioCurve::Exponential:
        return t * t * t;
    case AudioCurve::SCurve:
        return t * t * (3.0f - 2.0f * t);
    case AudioCurve::Linear:
        break;
    }
    return t;
}

// Left-handed (+z forward) to OpenAL's right-handed (-z forward).
void ToAl(const Vector3& v, float out[3]) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = -v.z;
}

} // namespace

// The order of release matters: the context may not be current when destroyed, and a device closes
// only after its context is gone. Either pointer may be null, which lets Open() return early at
// any step and leave the clean-up to this destructor.
struct OpenAlAudio::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ~Impl() {
        alcMakeContextCurrent(nullptr);
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
    }
};

float OpenAlAudio::Fade::Value() const {
    // Also keeps the division below away from a zero duration; a fade that was never started
    // simply rests at `to`.
    if (duration <= 0.0 || elapsed >= duration) return to;
    // Going from 1 to 0 over 2 s, linear, at 0.5 s: 1 + (0 - 1) * 0.25 = 0.75.
    return from + (to - from) * Shape(static_cast<float>(elapsed / duration), curve);
}

std::unique_ptr<OpenAlAudio> OpenAlAudio::Open(const ContentRoot& content, const std::string& projectPath,
                                               std::string& error) {
    std::string why;
    auto text = content.ReadText(projectPath, &why);
    if (!text) {
        error = "the sound project " + projectPath + " cannot be read: " + why;
        return nullptr;
    }
    auto project = SoundProject::Parse(*text, error);
    if (!project) {
        // Parse has already put its reason in `error`; this puts the path in front of it.
        error = "the sound project " + projectPath + ": " + error;
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        error = "no audio output device opens";
        return nullptr;
    }
    impl->context = alcCreateContext(impl->device, nullptr);
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        error = "the audio device gives no context";
        return nullptr;
    }
    // Applies to the current context, so it has to follow alcMakeContextCurrent.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // The constructor is private, which rules out make_unique here.
    std::unique_ptr<OpenAlAudio> audio(new OpenAlAudio(std::move(impl)));
    audio->_project = std::move(*project);
    // Buffer() resolves files through _content, so this comes before the loading loop below.
    audio->_content = content;
    for (const auto& [id, bus] : audio->_project.buses) {
        Bus b;
        b.def = bus;
        // Equal ends and a zero duration make the fade read as the bus's own volume until a
        // BusVolume action changes it.
        b.fade.from = b.fade.to = bus.volume;
        audio->_buses[id] = b;
    }
    // Load every sound now, so the first post of each does not stall a frame.
    for (const std::string& file : audio->_project.SoundFiles()) audio->Buffer(file);
    return audio;
}

OpenAlAudio::OpenAlAudio(std::unique_ptr<Impl> impl) : _impl(std::move(impl)), _content(std::filesystem::path()) {}

// Sources go first because OpenAL refuses to delete a buffer that a source still uses. Both go
// before _impl, which is destroyed after this body and takes the context with it.
OpenAlAudio::~OpenAlAudio() {
    for (Voice& voice : _voices) alDeleteSources(1, &voice.source);
    _voices.clear();
    for (auto& [file, buffer] : _buffers)
        if (buffer) alDeleteBuffers(1, &buffer);
}

// Returns the cached buffer for a file, loading it on first use. A failure is cached as 0 too, so
// a bad file is tried and logged once and StartVoice skips it from then on.
unsigned OpenAlAudio::Buffer(const std::string& file) {
    if (auto it = _buffers.find(file); it != _buffers.end()) return it->second;
    unsigned& buffer = _buffers[file];
    std::string why;
    auto path = _content.ResolveFile(file, &why);
    std::optional<WavData> wav = path ? ReadWav(*path, why) : std::nullopt;
    if (!wav) {
        Log::Warning("Sound " + file + " not played: " + why);
        return buffer = 0;
    }
    alGenBuffers(1, &buffer);
    // The size is in bytes, two per sample. OpenAL places only mono buffers in space; a stereo
    // file plays without 3D placement even when its action is 3D.
    alBufferData(buffer, wav->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, wav->samples.data(),
                 static_cast<ALsizei>(wav->samples.size() * sizeof(int16_t)), wav->sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        Log::Warning("Sound " + file + " not played: OpenAL refused its data");
        alDeleteBuffers(1, &buffer);
        buffer = 0;
    }
    return buffer;
}

// The emitter's own value wins, then the global one, then 0, at which a mapping yields its `min`.
float OpenAlAudio::Parameter(uint32_t id, ObjectHandle emitter) const {
    if (auto it = _parameters.find({EmitterKey(emitter), id}); emitter.IsSet() && it != _parameters.end())
        return it->second;
    auto global = _globalParameters.find(id);
    return global == _globalParameters.end() ? 0.0f : global->second;
}

// Group 0 means the action has no selector. States are global while switches belong to one
// emitter; an unset one leaves `chosen` at 0, and a choice without a variant falls back to the
// action's plain sound.
const std::string* OpenAlAudio::Pick(const SoundAction& action, ObjectHandle emitter) const {
    if (action.selectorGroup == 0) return &action.sound;
    uint32_t chosen = 0;
    if (action.selectorIsState) {
        if (auto it = _states.find(action.selectorGroup); it != _states.end()) chosen = it->second;
    } else if (auto it = _switches.find({EmitterKey(emitter), action.selectorGroup}); it != _switches.end()) {
        chosen = it->second;
    }
    auto variant = action.variants.find(chosen);
    return variant == action.variants.end() ? &action.sound : &variant->second;
}

// Voices started by one post share its id, so Stop() with that id reaches them together. An
// unknown event gives 0, but a known one gives an id even when no voice starts.
PlayingId OpenAlAudio::PostEvent(uint32_t eventId, ObjectHandle emitter) {
    auto event = _project.events.find(eventId);
    if (event == _project.events.end()) return 0;
    const PlayingId id = _nextId++;
    // 0 means "nothing playing", so the counter skips it on wrapping.
    if (_nextId == 0) _nextId = 1;
    PlayingId result = id;
    for (const SoundAction& action : event->second) {
        switch (action.kind) {
        case SoundAction::Kind::Play: {
            // A loop already playing on this emitter stays the one loop.
            auto same = std::find_if(_voices.begin(), _voices.end(), [&](const Voice& v) {
                // Actions are compared by address, one per entry in the project. A loop that is
                // fading out does not count, so posting during its fade starts a fresh one.
                return v.action == &action && v.emitter == emitter && !v.stopping;
            });
            if (action.loop && same != _voices.end()) {
                // The caller gets the id of the loop already running, so that a later Stop() finds
                // it.
                result = same->id;
                break;
            }
            StartVoice(id, eventId, action, emitter);
            break;
        }
        case SoundAction::Kind::Stop:
            for (Voice& voice : _voices)
                if (voice.eventId == action.targetEvent && voice.emitter == emitter)
                    StopVoice(voice, action.fadeMs, AudioCurve::Linear);
            break;
        case SoundAction::Kind::BusVolume: {
            auto bus = _buses.find(action.busId);
            if (bus == _buses.end()) break;
            Fade& fade = bus->second.fade;
            // Must be read before the fields below change, as Value() depends on them. A bus
            // halfway from 1 to 0 starts its new fade at 0.5 instead of jumping.
            fade.from = fade.Value();
            fade.to = action.volume;
            fade.elapsed = 0.0;
            fade.duration = action.fadeMs / 1000.0;
            break;
        }
        }
    }
    return result;
}

void OpenAlAudio::StartVoice(PlayingId id, uint32_t eventId, const SoundAction& action, ObjectHandle emitter) {
    const std::string* file = Pick(action, emitter);
    if (!file || file->empty()) return;
    const unsigned buffer = Buffer(*file);
    if (!buffer) return;
    if (_voices.size() >= kMaxVoices) {
        // New voices are appended and erasing keeps the order, so the first one-shot found is the
        // oldest. Loops are never evicted: with 48 of them playing, the new sound is dropped.
        auto oldest = std::find_if(_voices.begin(), _voices.end(), [](const Voice& v) { return !v.action->loop; });
        if (oldest == _voices.end()) return;
        Free(*oldest);
        _voices.erase(oldest);
    }
    Voice voice;
    voice.id = id;
    voice.eventId = eventId;
    voice.emitter = emitter;
    voice.action = &action;
    alGenSources(1, &voice.source);
    if (alGetError() != AL_NO_ERROR) return;
    alSourcei(voice.source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice.source, AL_LOOPING, action.loop ? AL_TRUE : AL_FALSE);
    // A source that is not 3D is relative to the listener and placed at zero, so it is neither
    // panned nor weakened by distance.
    alSourcei(voice.source, AL_SOURCE_RELATIVE, action.is3d ? AL_FALSE : AL_TRUE);
    // With the inverse clamped model and the default rolloff, gain is full up to 4 units and 4 /
    // distance beyond: half at 8, a quarter at 16.
    alSourcef(voice.source, AL_REFERENCE_DISTANCE, 4.0f);
    // Comes before playing, so the first samples already have the right gain, pitch and position.
    Place(voice);
    alSourcePlay(voice.source);
    _voices.push_back(voice);
}

void OpenAlAudio::Place(const Voice& voice) const {
    const SoundAction& action = *voice.action;
    // Factors multiply: action volume 0.8, fade 0.5 and bus 0.5 give 0.2.
    float gain = action.volume * voice.fade.Value() * BusGain(action.busId);
    if (action.gain.parameterId)
        gain *=
            action.gain.min + (action.gain.max - action.gain.min) * Parameter(action.gain.parameterId, voice.emitter);
    // Parameters reach down to -1, which can carry a mapping below zero: min 0.2, max 1 gives 0.2
    // - 0.8 = -0.6. OpenAL rejects negative gains.
    alSourcef(voice.source, AL_GAIN, std::max(0.0f, gain));
    if (action.pitch.parameterId) {
        const float pitch = action.pitch.min +
                            (action.pitch.max - action.pitch.min) * Parameter(action.pitch.parameterId, voice.emitter);
        alSourcef(voice.source, AL_PITCH, std::clamp(pitch, 0.1f, 4.0f));
    }
    float position[3] = {0, 0, 0};
    if (action.is3d)
        if (SceneObject* object = voice.emitter.Get()) ToAl(object->GetTransform().Position(), position);
    alSourcefv(voice.source, AL_POSITION, position);
}

// Multiplies the volumes from this bus up through its parents: 0.5 under a parent at 0.8 gives
// 0.4. Id 0 or an unknown bus ends the walk with the gain so far, and the depth limit bounds it at
// 32 buses.
float OpenAlAudio::BusGain(uint32_t busId) const {
    float gain = 1.0f;
    for (int depth = 0; busId != 0 && depth < 32; ++depth) {
        auto it = _buses.find(busId);
        if (it == _buses.end()) break;
        gain *= it->second.fade.Value();
        busId = it->second.def.parentId;
    }
    return gain;
}

void OpenAlAudio::SetState(uint32_t groupId, uint32_t stateId) { _states[groupId] = stateId; }

void OpenAlAudio::SetSwitch(uint32_t groupId, uint32_t switchId, ObjectHandle emitter) {
    _switches[{EmitterKey(emitter), groupId}] = switchId;
}

void OpenAlAudio::SetGameParameter(uint32_t parameterId, float value, ObjectHandle emitter) {
    // A NaN or infinity becomes 0, so it cannot spread into the gain and pitch sums.
    const float clamped = std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    if (emitter.IsSet())
        _parameters[{EmitterKey(emitter), parameterId}] = clamped;
    else
        _globalParameters[parameterId] = clamped;
}

// Only begins the fade; Update frees the voice once it is done. Stopping a voice again restarts
// the fade from its present level, and 0 ms ends it at the next Update.
void OpenAlAudio::StopVoice(Voice& voice, int fadeMs, AudioCurve curve) {
    voice.stopping = true;
    voice.fade.from = voice.fade.Value();
    voice.fade.to = 0.0f;
    voice.fade.elapsed = 0.0;
    voice.fade.duration = std::max(0, fadeMs) / 1000.0;
    voice.fade.curve = curve;
}

void OpenAlAudio::Stop(PlayingId playingId, int fadeMs, AudioCurve curve) {
    if (playingId == 0) return;
    for (Voice& voice : _voices)
        if (voice.id == playingId) StopVoice(voice, fadeMs, curve);
}

void OpenAlAudio::StopAll(ObjectHandle emitter) {
    for (Voice& voice : _voices)
        if (voice.emitter == emitter) StopVoice(voice, 0, AudioCurve::Linear);
}

// Releases the source but leaves the entry in _voices; callers erase it right after.
void OpenAlAudio::Free(Voice& voice) {
    alSourceStop(voice.source);
    alDeleteSources(1, &voice.source);
    voice.source = 0;
}

void OpenAlAudio::Update(double realDeltaSeconds) {
    // Buses advance before any voice is placed, so the voices below use this frame's bus volumes.
    for (auto& [id, bus] : _buses) bus.fade.elapsed += realDeltaSeconds;
    if (SceneObject* listener = _listener.Get()) {
        const Transform& t = listener->GetTransform();
        float position[3], orientation[6];
        ToAl(t.Position(), position);
        ToAl(t.Forward(), orientation);
        // OpenAL takes six floats: the forward vector, then up. Without a live listener object the
        // last position and orientation stay.
        ToAl(t.Up(), orientation + 3);
        alListenerfv(AL_POSITION, position);
        alListenerfv(AL_ORIENTATION, orientation);
    }
    for (auto it = _voices.begin(); it != _voices.end();) {
        Voice& voice = *it;
        voice.fade.elapsed += realDeltaSeconds;
        // If the query fails, the voice counts as stopped and is freed.
        ALint state = AL_STOPPED;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        // Voices posted without an emitter are not tied to an object's life and play on.
        const bool emitterGone = voice.emitter.IsSet() && !voice.emitter.IsAlive();
        if (state == AL_STOPPED || emitterGone || (voice.stopping && voice.fade.Done())) {
            Free(voice);
            it = _voices.erase(it);
            continue;
        }
        Place(voice);
        ++it;
    }
}

} // namespace Host
