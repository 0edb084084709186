/*
 * Notes each audio call and, when another back end is attached, passes it on as well. Posts feed
 * running counters next to the call list, and states are kept by group, so counts and current
 * states stay available when the list is switched off. The summary is built on demand from those
 * counters, with the names given beforehand. Without a back end it makes up its own playing ids.
 */
#include "host/audio/RecordingAudio.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Host {

// The switch affects only this list; callers update counters and states themselves. Turning it off
// keeps the calls already stored.
void RecordingAudio::Add(Call call) {
    if (_keepCalls) _calls.push_back(call);
}

// Not recorded as a call; without a back end, time has no effect here.
void RecordingAudio::Update(double realDeltaSeconds) {
    if (_next) _next->Update(realDeltaSeconds);
}

PlayingId RecordingAudio::PostEvent(uint32_t eventId, ObjectHandle emitter) {
    PlayingId id = 0;
    if (_next) {
        // The back end's id is handed out unchanged, since a later Stop() is forwarded with it. It
        // may be 0, and the post is still counted.
        id = _next->PostEvent(eventId, emitter);
    } else {
        id = _nextPlayingId++;
        // Skips 0 on wrapping, as that value means no playing sound.
        if (_nextPlayingId == 0) _nextPlayingId = 1;
    }
    ++_posts;
    ++_postsById[eventId];
    Add({.kind = Kind::PostEvent, .id = eventId, .object = emitter, .playingId = id});
    return id;
}

void RecordingAudio::SetState(uint32_t groupId, uint32_t stateId) {
    // Stored outside the call list so that StateOf() works in long runs too.
    _states[groupId] = stateId;
    if (_next) _next->SetState(groupId, stateId);
    Call call;
    call.kind = Kind::SetState;
    call.id = stateId;
    call.group = groupId;
    Add(call);
}

void RecordingAudio::SetSwitch(uint32_t groupId, uint32_t switchId, ObjectHandle emitter) {
    if (_next) _next->SetSwitch(groupId, switchId, emitter);
    Add({.kind = Kind::SetSwitch, .id = switchId, .group = groupId, .object = emitter});
}

void RecordingAudio::SetGameParameter(uint32_t parameterId, float value, ObjectHandle emitter) {
    if (_next) _next->SetGameParameter(parameterId, value, emitter);
    Add({.kind = Kind::SetGameParameter, .id = parameterId, .value = value, .object = emitter});
}

void RecordingAudio::Stop(PlayingId playingId, int fadeMs, AudioCurve curve) {
    if (_next) _next->Stop(playingId, fadeMs, curve);
    Call call;
    call.kind = Kind::Stop;
    call.playingId = playingId;
    call.fadeMs = fadeMs;
    call.curve = curve;
    Add(call);
}

void RecordingAudio::StopAll(ObjectHandle emitter) {
    if (_next) _next->StopAll(emitter);
    Add({.kind = Kind::StopAll, .object = emitter});
}

void RecordingAudio::AddListener(ObjectHandle object) {
    if (_next) _next->AddListener(object);
    Add({.kind = Kind::AddListener, .object = object});
}

void RecordingAudio::RegisterEmitter(ObjectHandle object) {
    if (_next) _next->RegisterEmitter(object);
    Add({.kind = Kind::RegisterEmitter, .object = object});
}

void RecordingAudio::UnregisterEmitter(ObjectHandle object) {
    if (_next) _next->UnregisterEmitter(object);
    Add({.kind = Kind::UnregisterEmitter, .object = object});
}

void RecordingAudio::NameEvents(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        _names[AudioId(name)] = name;
        // Leaves an existing count alone, so naming an event after it was posted loses nothing.
        _postsById.try_emplace(AudioId(name), 0);
    }
}

// An event without a name shows as its id in hex: 255 becomes 0x000000FF, ten characters that fit
// the buffer with the terminator.
std::string RecordingAudio::NameOf(uint32_t eventId) const {
    if (auto it = _names.find(eventId); it != _names.end()) return it->second;
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(eventId));
    return text;
}

// Returns copies, which stay valid after Clear() or further calls, unlike references taken from
// Calls().
std::vector<RecordingAudio::Call> RecordingAudio::CallsOf(Kind kind) const {
    std::vector<Call> out;
    std::copy_if(_calls.begin(), _calls.end(), std::back_inserter(out),
                 [kind](const Call& c) { return c.kind == kind; });
    return out;
}

int64_t RecordingAudio::PostCount(uint32_t eventId) const {
    // Uses find, so asking about an unknown event adds no counter.
    auto it = _postsById.find(eventId);
    return it == _postsById.end() ? 0 : it->second;
}

// Named events start with a counter at 0, so the size of the map would count ones that were never
// posted.
size_t RecordingAudio::DistinctEvents() const {
    return static_cast<size_t>(
        std::count_if(_postsById.begin(), _postsById.end(), [](const auto& entry) { return entry.second > 0; }));
}

uint32_t RecordingAudio::StateOf(uint32_t groupId) const {
    auto it = _states.find(groupId);
    return it == _states.end() ? 0 : it->second;
}

// Names, the note, the attached back end and the next playing id all survive, so ids go on rising
// across a clear.
void RecordingAudio::Clear() {
    _calls.clear();
    for (auto& [id, count] : _postsById) count = 0; // named counters stay made
    _states.clear();
    _posts = 0;
}

// With b posted twice, a once and a note "music on", the line reads "Sound: 3 events posted, 2
// distinct (b 2, a 1); music on". With no posts the brackets are left out.
std::string RecordingAudio::SummaryLine() const {
    // Most posted first; ties by name, so the line is the same every run.
    std::vector<std::pair<std::string, int64_t>> counts;
    counts.reserve(_postsById.size());
    for (const auto& [id, count] : _postsById)
        if (count > 0) counts.emplace_back(NameOf(id), count);
    std::sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    std::string line =
        "Sound: " + std::to_string(_posts) + " events posted, " + std::to_string(counts.size()) + " distinct";
    if (!counts.empty()) {
        line += " (";
        for (size_t i = 0; i < counts.size(); ++i) {
            if (i) line += ", ";
            line += counts[i].first + " " + std::to_string(counts[i].second);
        }
        line += ")";
    }
    if (_note) {
        // Asked anew for each summary, so it reflects the moment of the call.
        std::string note = _note();
        if (!note.empty()) line += "; " + note;
    }
    return line;
}

} // namespace Host
