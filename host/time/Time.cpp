/*
 * Turns one real delta per frame into scaled, real and fixed-step time. BeginFrame advances the
 * clocks and fills an accumulator, which NextFixedStep then drains one step at a time until it
 * returns false. The flag it sets meanwhile switches DeltaTime and TimeSinceStart to step values.
 */
#include "host/time/Time.h"

#include "host/log/Log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Host {

void Time::BeginFrame(double realDeltaSeconds) {
    _inFixedStep = false;
    _stepsThisFrame = 0;
    if (!std::isfinite(realDeltaSeconds) || realDeltaSeconds < 0.0) realDeltaSeconds = 0.0;
    // Real time also adds up the clamped value, so a long stall is partly lost to every clock
    // here.
    _unscaledDelta = std::min(realDeltaSeconds, static_cast<double>(_maximumDelta));
    _scaledDelta = _unscaledDelta * _timeScale;
    _realTime += _unscaledDelta;
    _time += _scaledDelta;
    _fixedAccumulator += _scaledDelta;
    ++_frameCount;
}

bool Time::NextFixedStep() {
    // Small slack so that a frame of exactly one step length runs that step
    // despite rounding in the accumulator.
    const double step = _fixedDelta;
    if (_fixedAccumulator + 1e-9 >= step && _stepsThisFrame < kMaxFixedStepsPerFrame) {
        // The slack can let a step run on slightly too little, so the result is held at 0.
        _fixedAccumulator = std::max(0.0, _fixedAccumulator - step);
        _fixedTime += step;
        ++_stepsThisFrame;
        _inFixedStep = true;
        return true;
    }
    // With steps of 0.02 s, a frame of 0.5 scaled seconds runs 16 steps, or 0.32 s, and drops the
    // other 0.18 s; fixed time then stays behind scaled time.
    if (_stepsThisFrame >= kMaxFixedStepsPerFrame) _fixedAccumulator = 0.0; // drop what cannot be caught up
    _inFixedStep = false;
    return false;
}

float Time::DeltaTime() const {
    if (_inFixedStep) return _fixedDelta;
    return static_cast<float>(_scaledDelta);
}

// Zero is accepted and halts scaled time. A new scale shows from the next BeginFrame, where the
// scaled delta is computed.
void Time::SetTimeScale(float scale) {
    if (!std::isfinite(scale) || scale < 0.0f) {
        Log::Warning("Time scale " + std::to_string(scale) + " refused; keeping " + std::to_string(_timeScale));
        return;
    }
    _timeScale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds < kMinimumFixedDeltaTime) {
        Log::Warning("Fixed step " + std::to_string(seconds) + " s refused; keeping " + std::to_string(_fixedDelta));
        return;
    }
    _fixedDelta = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        Log::Warning("Maximum delta " + std::to_string(seconds) + " s refused");
        return;
    }
    _maximumDelta = seconds;
}

std::chrono::system_clock::time_point Time::UtcNow() const {
    return _wallClock ? _wallClock() : std::chrono::system_clock::now();
}

} // namespace Host
