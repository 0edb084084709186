// A behaviour that writes every callback it gets to a shared log as
// "<label>.<Callback>".
#pragma once

#include "host/scene/Scene.h"

#include <string>
#include <vector>

namespace SceneTest {

using Log = std::vector<std::string>;

class Recorder : public Host::Behaviour {
public:
    Recorder() = default;
    Recorder(Log& log, std::string label) : log(&log), label(std::move(label)) {}

    Log* log = nullptr;
    std::string label;

    void Awake() override { Write("Awake"); }
    void OnEnable() override { Write("OnEnable"); }
    void Start() override { Write("Start"); }
    void FixedUpdate() override { Write("FixedUpdate"); }
    void Update() override { Write("Update"); }
    void LateUpdate() override { Write("LateUpdate"); }
    void OnDisable() override { Write("OnDisable"); }
    void OnDestroy() override { Write("OnDestroy"); }

    void Write(const std::string& what) {
        if (log) log->push_back(label + "." + what);
    }
};

// Runs before the default order.
class EarlyRecorder : public Recorder {
public:
    static constexpr int kExecutionOrder = -100;
    using Recorder::Recorder;
};

} // namespace SceneTest
