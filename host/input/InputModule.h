// The input of a running engine: one scene object "[Input]" holding the
// frame's Input, the action set and, in headless runs, a scripted source.
// Install adds the engine's Input stage, which applies the script and then
// the queued events at the start of every frame, and forwards pause and
// focus events to the engine.
//
// Behaviours find it with InputModule::Find(scene); an OnScreenControl
// writes its value to a control path that actions read.
#pragma once

#include "host/input/InputAction.h"
#include "host/input/ScriptedInput.h"
#include "host/scene/Behaviour.h"

#include <memory>
#include <string>

namespace Host {

class Engine;

class InputModule : public Behaviour {
public:
    static constexpr int kExecutionOrder = -10000;

    static InputModule& Install(Engine& engine);
    // nullptr when none is installed.
    static InputModule* Find(const Scene& scene);

    Host::Input& Input() { return _input; }
    const Host::Input& Input() const { return _input; }
    InputActionAsset& Actions() { return _actions; }
    // Replaces the action set (the game's asset; Default() until then).
    void SetActions(InputActionAsset actions) { _actions = std::move(actions); }
    // Scripted input for headless runs; replaces any earlier one.
    void SetScript(std::unique_ptr<ScriptedInput> script) { _script = std::move(script); }
    ScriptedInput* Script() { return _script.get(); }

    // The Input stage's work, with the run's real time in seconds.
    void BeginFrame(double realTime);

private:
    Host::Input _input;
    InputActionAsset _actions = InputActionAsset::Default();
    std::unique_ptr<ScriptedInput> _script;
};

// Base of on-screen controls (the touch stick): sends a value to the control
// its designer-set path names.
class OnScreenControl : public Behaviour {
public:
    std::string controlPathInternal = kLeftStickControl;

protected:
    void SendValueToControl(Vector2 value);
    // The installed input, or nullptr.
    Host::Input* FindInput() const;

public:
    template <class V>
    void Fields(V& v) {
        v("controlPathInternal", controlPathInternal);
    }
};

} // namespace Host
