// Frame time of the engine host: one instance per engine, advanced once per
// frame by the frame loop (Host::Engine) and read by everything else.
//
// - DeltaTime() is the frame's real delta, clamped to MaximumDeltaTime(),
//   times TimeScale(). A time scale of 0 gives DeltaTime() == 0 exactly.
// - UnscaledDeltaTime() is the clamped real delta, time scale ignored.
// - Fixed physics steps advance by FixedDeltaTime() of scaled time; a frame
//   runs 0..n of them (NextFixedStep). While a step runs, DeltaTime() is the
//   scaled step length and TimeSinceStart() is the step's time, so code
//   reads the same values in per-frame and per-step hooks.
// - A headless run feeds a fixed real delta each frame, so every value here
//   replays exactly; the wall clock can be pinned for the same reason.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace Host {

class Time {
public:
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    static constexpr float kDefaultMaximumDeltaTime = 1.0f / 3.0f;
    static constexpr float kMinimumFixedDeltaTime = 0.0001f;
    // A frame never runs more steps than this, whatever the delta.
    static constexpr int kMaxFixedStepsPerFrame = 16;

    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // Starts frame FrameCount()+1 with the measured (or fixed) real delta.
    // Negative or non-finite deltas count as 0.
    void BeginFrame(double realDeltaSeconds);

    // Runs the frame's fixed steps: `while (time.NextFixedStep()) step();`.
    // Each true return enters one step; the false return leaves step mode.
    bool NextFixedStep();
    bool InFixedStep() const { return _inFixedStep; }

    float DeltaTime() const;
    float UnscaledDeltaTime() const { return static_cast<float>(_unscaledDelta); }
    // Scaled time since start; the step's time while inside a fixed step.
    double TimeSinceStart() const { return _inFixedStep ? _fixedTime : _time; }
    // Real time since start (sum of the clamped real deltas).
    double RealTimeSinceStart() const { return _realTime; }
    // Scaled time of the last fixed step started.
    double FixedTime() const { return _fixedTime; }
    // Scaled seconds of the frame not yet covered by fixed steps (below one step).
    double FixedStepRemainder() const { return _fixedAccumulator; }
    // Frames begun so far; 0 before the first frame.
    int64_t FrameCount() const { return _frameCount; }

    float TimeScale() const { return _timeScale; }
    // Negative or non-finite values are refused (logged) and leave it as it was.
    void SetTimeScale(float scale);

    float FixedDeltaTime() const { return _fixedDelta; }
    // Takes effect from the next step; values below kMinimumFixedDeltaTime
    // or non-finite are refused (logged).
    void SetFixedDeltaTime(float seconds);

    float MaximumDeltaTime() const { return _maximumDelta; }
    void SetMaximumDeltaTime(float seconds);

    // Local/UTC wall clock; the system clock unless pinned.
    std::chrono::system_clock::time_point UtcNow() const;
    void SetWallClock(WallClock clock) { _wallClock = std::move(clock); }

private:
    double _unscaledDelta = 0.0;
    double _scaledDelta = 0.0;
    double _time = 0.0;
    double _realTime = 0.0;
    double _fixedTime = 0.0;
    double _fixedAccumulator = 0.0;
    int64_t _frameCount = 0;
    int _stepsThisFrame = 0;
    bool _inFixedStep = false;
    float _timeScale = 1.0f;
    float _fixedDelta = kDefaultFixedDeltaTime;
    float _maximumDelta = kDefaultMaximumDeltaTime;
    WallClock _wallClock;
};

} // namespace Host
