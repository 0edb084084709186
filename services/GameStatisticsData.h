// Counters and a clock merged into analytics payloads. A new record's clock
// starts at the given now (never at a zero date, whose distance to now does
// not fit the seconds' integer).
#pragma once

#include "core/data/JsonRecord.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace Kestrine {

struct GameStatisticsData {
    int PlayerDeaths = 0;
    std::optional<std::string> Wapon; // null until a weapon is selected
    int DestroyedCars = 0;
    int Kills = 0;
    int CarTheftCounter = 0;
    int RobedObjects = 0;
    double _startTime = 0.0;
    int PreviousTryTime = 0;

    explicit GameStatisticsData(double now) : _startTime(now) {}

    // Whole seconds since the clock was last restarted, truncated, within int.
    int SecondsFromStartTime(double now) const {
        const double seconds = std::trunc(now - _startTime);
        if (!(seconds > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
        if (!(seconds < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
        return static_cast<int>(seconds);
    }
    void ResetStartTime(double now) { _startTime = now; }
    void ResetCounters(double now) {
        _startTime = now;
        PlayerDeaths = PreviousTryTime = DestroyedCars = Kills = CarTheftCounter = RobedObjects = 0;
    }
    // Overwrites the previous try's seconds (does not add them up).
    void SaveTryTime(double now) {
        PreviousTryTime = SecondsFromStartTime(now);
        _startTime = now;
    }

    JsonValue ToJsonObject() const {
        JsonValue json = JsonValue::object();
        json["player_deaths"] = PlayerDeaths;
        json["weapon"] = Wapon ? JsonValue(*Wapon) : JsonValue(nullptr);
        json["cars_destroyed"] = DestroyedCars;
        json["npc_kills"] = Kills;
        json["cars_theft"] = CarTheftCounter;
        json["objects_robbed"] = RobedObjects;
        return json;
    }
};

} // namespace Kestrine
