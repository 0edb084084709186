// The running state of one animator over a shared controller: parameter
// values, the current state of every layer, state behaviours, events and
// the procedural root motion.
//
// Update(dt), with dt scaled by `speed`, per layer:
//   1. the first transition that fires (any-state ones first, then the
//      current state's, in content order) switches the state at once:
//      OnStateExit of the old state's behaviours, OnStateEnter of the new;
//      triggers its conditions read are consumed;
//   2. the state's time advances by dt * state speed / length; events whose
//      time is passed fire in order (each cycle again while looping; a
//      non-looping state stops at 1);
//   3. OnStateUpdate of the state's behaviours.
// A transition fires when all its conditions hold and, with hasExitTime,
// the state's normalised time has reached exitTime.
//
// Root motion (no clips yet): while the base layer's state has rootMotion,
// the body moves in its own axes by (right, 0, forward) parameters times
// the controller's rootMotion speed, per second. DeltaPosition() is that
// movement of the last Update, in the body's local axes.
//
// Unknown parameter names are logged once per name and read as 0/false.
#pragma once

#include "host/anim/AnimatorController.h"
#include "host/anim/StateMachineBehaviour.h"
#include "host/math/Math.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Host {

class AnimatorGraph {
public:
    using EventSink = std::function<void(const AnimationEvent&)>;

    AnimatorGraph() = default;
    AnimatorGraph(std::shared_ptr<const AnimatorController> controller,
                  const StateMachineBehaviourRegistry* behaviours);
    // Copies restart from the default states with the same parameters.
    AnimatorGraph(const AnimatorGraph& other);
    AnimatorGraph& operator=(const AnimatorGraph& other);

    bool HasController() const { return _controller != nullptr; }
    const AnimatorController* Controller() const { return _controller.get(); }

    float speed = 1.0f;
    void SetEventSink(EventSink sink) { _events = std::move(sink); }

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // Enters a state now (exit/enter callbacks run); false for an unknown
    // state or layer (logged).
    bool Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f);
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const;
    // The same without copying names: the current state's index in its
    // layer (-1 for no such layer) and its normalised time.
    int CurrentState(int layer = 0) const;
    float CurrentNormalizedTime(int layer = 0) const;
    int LayerCount() const { return static_cast<int>(_layers.size()); }

    void Update(float deltaTime);

    Vector3 DeltaPosition() const { return _deltaPosition; }
    Quaternion DeltaRotation() const { return IdentityQuaternion(); }
    // The root motion velocity (local axes) the parameters ask for now.
    Vector3 RootVelocity() const;

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };
    struct Layer {
        int state = 0;
        float time = 0.0f;                                                           // normalised
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours; // per state
    };
    void Build();
    int Parameter(std::string_view name) const;
    bool Holds(const AnimatorCondition& condition) const;
    void Enter(int layerIndex, int state, float normalizedTime);
    void FireEvents(const AnimatorStateDef& state, float from, float to);
    AnimatorStateInfo Info(int layerIndex) const;

    std::shared_ptr<const AnimatorController> _controller;
    const StateMachineBehaviourRegistry* _registry = nullptr;
    std::vector<Value> _values;
    std::vector<Layer> _layers;
    Vector3 _deltaPosition{0.0f};
    EventSink _events;
    mutable std::set<std::string, std::less<>> _warned;
};

} // namespace Host
