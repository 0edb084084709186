// The frame loop of the engine host. One frame:
//
//   1. Input stages (input, UI callbacks)
//   2. 0..n fixed physics steps, each: FixedUpdate of the behaviours, then
//      the Simulate stages (simulation with its contact hook, then trigger
//      and collision callbacks)
//   3. Update of the behaviours
//   4. routines resume
//   5. LateUpdate of the behaviours
//   6. Render stages (rendering, visibility callbacks)
//   7. deferred destruction
//
// Facilities plug in as stages (physics: Simulate; input: Input; renderer:
// Render), so the scene knows none of them. Stages of one phase run in the
// order they were added; an exception escaping a stage is logged and the
// frame goes on.
//
// Headless runs step with a fixed real delta and a seed, so they replay
// exactly; a windowed backend measures the delta itself and paces frames to
// TargetFrameRate().
#pragma once

#include "host/scene/Scene.h"
#include "host/tasks/TaskScheduler.h"
#include "host/time/Time.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Host {

// Input once per frame; Simulate once per fixed step; Interpolate once after
// the frame's fixed steps, before the updates; Render once at the end.
enum class FramePhase { Input, Simulate, Interpolate, Render };

class Engine {
public:
    static constexpr double kDefaultHeadlessDelta = 1.0 / 60.0;

    using Stage = std::function<void(Engine&)>;
    using SummaryProvider = std::function<void(std::vector<std::string>&)>;

    Engine();
    // Shutdown() if it has not run yet.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Time& GetTime() { return _time; }
    TaskScheduler& Tasks() { return _tasks; }
    Scene& GetScene() { return *_scene; }

    void AddStage(FramePhase phase, std::string name, Stage stage);

    // One frame with the given real delta (seconds).
    void RunFrame(double realDeltaSeconds);
    // Up to `frames` frames of `delta` each, stopping early on a quit
    // request; returns the frames run. Puts the scene's jobs in lockstep, so
    // a run does not depend on how fast the workers were.
    int64_t RunHeadless(int64_t frames, double delta = kDefaultHeadlessDelta);
    // Jobs finish within the frame that starts them, for runs that must
    // repeat exactly (headless, scripted screenshots).
    void LockJobSteps();

    // Frames per second the windowed loop aims at; <= 0 means unpaced.
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }

    bool IsHeadless() const { return _headless; }
    void SetHeadless(bool headless) { _headless = headless; }
    uint64_t Seed() const { return _seed; }
    void SetSeed(uint64_t seed) { _seed = seed; }

    // The loop ends after the current frame.
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }
    // Runs once on Shutdown, before the behaviours' OnApplicationQuit.
    void AddQuitHook(std::function<void()> hook) { _quitHooks.push_back(std::move(hook)); }
    // Quit hooks, OnApplicationQuit, then the scene is torn down (OnDisable /
    // OnDestroy of everything). Idempotent.
    void Shutdown();
    bool IsShutDown() const { return _shutDown; }

    // Application pause / focus, forwarded to active behaviours.
    void SetPaused(bool paused);
    void SetFocused(bool focused);

    // Lines for the end-of-run summary; facilities add their own.
    void AddSummaryProvider(SummaryProvider provider) { _summary.push_back(std::move(provider)); }
    std::vector<std::string> Summary() const;

private:
    struct NamedStage {
        FramePhase phase;
        std::string name;
        Stage stage;
    };
    void RunStages(FramePhase phase);

    Time _time;
    TaskScheduler _tasks;
    std::unique_ptr<Scene> _scene;
    std::vector<NamedStage> _stages;
    std::vector<std::function<void()>> _quitHooks;
    std::vector<SummaryProvider> _summary;
    int64_t _framesRun = 0;
    uint64_t _seed = 0;
    int _targetFrameRate = -1;
    bool _headless = true;
    bool _quitRequested = false;
    bool _shutDown = false;
};

} // namespace Host
