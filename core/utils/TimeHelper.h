// Clock helpers for play-time accounting and delays.
#pragma once

namespace Host {
class Time;
}

namespace Kestrine {

struct TimeHelper {
    // Seconds from 1970-01-01 00:00 to the local clock time (not UTC); only differences matter.
    static double CurrentTimeTotalSeconds();
    // Strictly later: equal times have not passed.
    static bool IsDelayPassed(double startTime, double delay, double checkTime) {
        return startTime + delay < checkTime;
    }
    // Against the game time since the game started.
    static bool IsDelayPassed(double startTime, double delay, const Host::Time& time);
};

} // namespace Kestrine
