// Audio that records every call, for tests and the headless summary. Posts
// hand out playing ids 1, 2, 3, ...; nothing is played, so nothing stops by
// itself, unless it forwards every call to another back end (ForwardTo: the
// desktop output), whose playing ids it then hands out. The summary line
// counts posted events by name where NameEvents told it the names:
//     Sound: 412 events posted, 9 distinct (player_footstep 380, ui_button_click 20, ...)
#pragma once

#include "host/audio/Audio.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Host {

class RecordingAudio final : public Audio {
public:
    enum class Kind {
        PostEvent,
        SetState,
        SetSwitch,
        SetGameParameter,
        Stop,
        StopAll,
        AddListener,
        RegisterEmitter,
        UnregisterEmitter,
    };
    struct Call {
        Kind kind = Kind::PostEvent;
        uint32_t id = 0;    // event, state, switch or parameter id
        uint32_t group = 0; // state or switch group
        float value = 0.0f; // game parameter
        ObjectHandle object;
        PlayingId playingId = 0; // returned by a post; stopped by a stop
        int fadeMs = 0;
        AudioCurve curve = AudioCurve::Linear;
    };

    PlayingId PostEvent(uint32_t eventId, ObjectHandle emitter) override;
    using Audio::PostEvent;
    void SetState(uint32_t groupId, uint32_t stateId) override;
    void SetSwitch(uint32_t groupId, uint32_t switchId, ObjectHandle emitter) override;
    void SetGameParameter(uint32_t parameterId, float value, ObjectHandle emitter) override;
    void Stop(PlayingId playingId, int fadeMs, AudioCurve curve) override;
    void StopAll(ObjectHandle emitter) override;
    void AddListener(ObjectHandle object) override;
    void RegisterEmitter(ObjectHandle object) override;
    void UnregisterEmitter(ObjectHandle object) override;
    void Update(double realDeltaSeconds) override;
    std::string SummaryLine() const override;

    // Names for the summary (hashed with AudioId); a named event's counter is
    // made now, so its first post in a frame allocates nothing.
    void NameEvents(const std::vector<std::string>& names);
    std::string NameOf(uint32_t eventId) const;
    // A note after the counts ("music on"); empty: none.
    void SetSummaryNote(std::function<std::string()> note) { _note = std::move(note); }
    // Every later call also goes to `next`, which this owns.
    void ForwardTo(std::unique_ptr<Audio> next) { _next = std::move(next); }
    Audio* Forwarded() const { return _next.get(); }
    // Long runs keep only the counts and the current states.
    void SetKeepCalls(bool keep) { _keepCalls = keep; }

    const std::vector<Call>& Calls() const { return _calls; }
    // Calls of one kind, in order.
    std::vector<Call> CallsOf(Kind kind) const;
    // Events posted so far: all, one event, distinct events.
    int64_t PostCount() const { return _posts; }
    int64_t PostCount(uint32_t eventId) const;
    int64_t PostCount(std::string_view eventName) const { return PostCount(AudioId(eventName)); }
    size_t DistinctEvents() const;
    // The state last set in a group; 0: none.
    uint32_t StateOf(uint32_t groupId) const;
    void Clear();

private:
    void Add(Call call);

    std::vector<Call> _calls;
    std::unordered_map<uint32_t, int64_t> _postsById;
    std::unordered_map<uint32_t, uint32_t> _states;
    std::unordered_map<uint32_t, std::string> _names;
    std::function<std::string()> _note;
    std::unique_ptr<Audio> _next;
    int64_t _posts = 0;
    PlayingId _nextPlayingId = 1;
    bool _keepCalls = true;
};

} // namespace Host
