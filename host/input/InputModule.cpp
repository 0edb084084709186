/*
 * Puts the input module into a scene and ties it to the engine's frame. The stage added by Install
 * calls BeginFrame, which runs the script and then the Input; on-screen controls look the module
 * up through their scene and write control values.
 */
#include "host/input/InputModule.h"

#include "host/scene/Engine.h"

namespace Host {

InputModule& InputModule::Install(Engine& engine) {
    // A repeated Install returns here, so no second stage or listener is added.
    if (InputModule* existing = Find(engine.GetScene())) return *existing;
    SceneObject& object = engine.GetScene().CreateObject("[Input]");
    InputModule& module = object.AddBehaviour<InputModule>();
    // Captures the engine by reference, so the engine must outlive use of this listener.
    module._input.SetApplicationListener([&engine](const InputEvent& event) {
        if (event.type == InputEvent::Type::Pause)
            engine.SetPaused(event.value);
        else if (event.type == InputEvent::Type::Focus)
            engine.SetFocused(event.value);
    });
    const ComponentHandle<InputModule> handle = object.GetHandle<InputModule>();
    engine.AddStage(FramePhase::Input, "input", [handle](Engine& running) {
        if (InputModule* live = handle.Get()) live->BeginFrame(running.GetTime().RealTimeSinceStart());
    });
    return module;
}

InputModule* InputModule::Find(const Scene& scene) { return scene.FindFirst<InputModule>(true); }

void InputModule::BeginFrame(double realTime) {
    // The script goes first so that what it queues is applied in this same frame.
    if (_script) _script->Apply(realTime, _input);
    _input.BeginFrame();
}

Host::Input* OnScreenControl::FindInput() const {
    InputModule* module = InputModule::Find(GetScene());
    return module ? &module->Input() : nullptr;
}

void OnScreenControl::SendValueToControl(Vector2 value) {
    // Without an installed module the value is dropped.
    if (Host::Input* input = FindInput()) input->SetControlValue(controlPathInternal, value);
}

} // namespace Host
