/*
 * Reads the wall clock shifted to local time, and checks delays against the game clock.
 */
#include "core/utils/TimeHelper.h"

#include "host/time/Time.h"

#include <chrono>
#include <ctime>

namespace Kestrine {

double TimeHelper::CurrentTimeTotalSeconds() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const double utc = std::chrono::duration<double>(now.time_since_epoch()).count();
    // tm_gmtoff is seconds east of UTC, so UTC+2 adds 7200; a daylight-saving change shifts the
    // result too.
    return utc + static_cast<double>(local.tm_gmtoff);
}

bool TimeHelper::IsDelayPassed(double startTime, double delay, const Host::Time& time) {
    return IsDelayPassed(startTime, delay, time.TimeSinceStart());
}

} // namespace Kestrine
