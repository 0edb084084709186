// Requests and state of the eased time scale.
#pragma once

namespace Kestrine {

// A one-frame request on an entity of its own: ease the time scale towards
// TimeScale at ChangeSpeed time-scale units per real second.
struct ChangeTimeSpeedComp {
    float TimeScale = 0;
    float ChangeSpeed = 0;
};

// The running ease, on an entity of its own.
struct TimeControlComp {
    float TargetTimeScale = 0;
    float ChangeSpeed = 0;
};

} // namespace Kestrine
