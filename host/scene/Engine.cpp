/*
 * Drives frames over one clock, one task scheduler and one scene, handing control in turn to the
 * plugged-in stages, the behaviours and the resumed routines. RunFrame advances the clock before
 * anything else, because the scene and the scheduler were both built on that same clock. Shutdown
 * works once, and RunFrame does nothing after it.
 */
#include "host/scene/Engine.h"

#include "host/log/Log.h"

namespace Host {

// The scheduler is built on _time and the scene on both, so these members must stay declared in
// this order.
Engine::Engine() : _tasks(_time), _scene(std::make_unique<Scene>(_time, _tasks)) {}

Engine::~Engine() { Shutdown(); }

void Engine::AddStage(FramePhase phase, std::string name, Stage stage) {
    _stages.push_back(NamedStage{phase, std::move(name), std::move(stage)});
}

void Engine::RunStages(FramePhase phase) {
    for (size_t i = 0; i < _stages.size(); ++i) {
        if (_stages[i].phase != phase) continue;
        try {
            _stages[i].stage(*this);
        } catch (const std::exception& e) {
            Log::Error("Stage " + _stages[i].name + " failed: " + e.what());
        } catch (...) {
            Log::Error("Stage " + _stages[i].name + " failed: unknown exception");
        }
    }
}

void Engine::RunFrame(double realDeltaSeconds) {
    if (_shutDown) return;
    _time.BeginFrame(realDeltaSeconds);
    RunStages(FramePhase::Input);
    while (_time.NextFixedStep()) {
        _scene->RunFixedUpdate();
        RunStages(FramePhase::Simulate);
    }
    RunStages(FramePhase::Interpolate);
    _scene->RunUpdate();
    _tasks.ResumeDue();
    _scene->RunLateUpdate();
    RunStages(FramePhase::Render);
    _scene->ProcessDestroyed();
    ++_framesRun;
}

void Engine::LockJobSteps() { GetScene().Jobs().SetLockstep(true); }

int64_t Engine::RunHeadless(int64_t frames, double delta) {
    // Lockstep must be on before the first frame, or that frame's jobs could finish at varying
    // times.
    LockJobSteps();
    int64_t run = 0;
    // Checked before each frame, so a quit requested earlier gives a run of 0 frames.
    while (run < frames && !_quitRequested && !_shutDown) {
        RunFrame(delta);
        ++run;
    }
    return run;
}

void Engine::Shutdown() {
    if (_shutDown) return;
    // Set before the hooks run, so a hook that calls Shutdown again returns at once.
    _shutDown = true;
    for (auto& hook : _quitHooks) {
        try {
            hook();
        } catch (const std::exception& e) {
            Log::Error(std::string("Quit hook failed: ") + e.what());
        }
    }
    _scene->ForEachActiveBehaviour([](Behaviour& behaviour) { behaviour.OnApplicationQuit(); });
    // Comes after OnApplicationQuit, which still needs live behaviours to be called on.
    _scene->Clear();
    _tasks.StopEverything();
}

void Engine::SetPaused(bool paused) {
    _scene->ForEachActiveBehaviour([paused](Behaviour& behaviour) { behaviour.OnApplicationPause(paused); });
}

void Engine::SetFocused(bool focused) {
    _scene->ForEachActiveBehaviour([focused](Behaviour& behaviour) { behaviour.OnApplicationFocus(focused); });
}

std::vector<std::string> Engine::Summary() const {
    std::vector<std::string> lines;
    lines.push_back("frames run: " + std::to_string(_framesRun));
    lines.push_back("objects alive: " + std::to_string(_scene->ObjectCount()));
    for (const auto& provider : _summary) {
        try {
            provider(lines);
        } catch (const std::exception& e) {
            lines.push_back(std::string("summary failed: ") + e.what());
        }
    }
    return lines;
}

} // namespace Host
