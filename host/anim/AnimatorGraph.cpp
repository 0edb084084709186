#include "host/anim/AnimatorGraph.h"

#include "host/log/Log.h"

#include <cmath>

namespace Host {

AnimatorGraph::AnimatorGraph(std::shared_ptr<const AnimatorController> controller,
                             const StateMachineBehaviourRegistry* behaviours)
    : _controller(std::move(controller)), _registry(behaviours) {
    Build();
}

AnimatorGraph::AnimatorGraph(const AnimatorGraph& other) { *this = other; }

AnimatorGraph& AnimatorGraph::operator=(const AnimatorGraph& other) {
    if (this == &other) return *this;
    _controller = other._controller;
    _registry = other._registry;
    speed = other.speed;
    Build();
    _values = other._values;
    return *this;
}

void AnimatorGraph::Build() {
    _values.clear();
    _layers.clear();
    _deltaPosition = Vector3(0.0f);
    if (!_controller) return;
    for (const auto& parameter : _controller->parameters) {
        Value value;
        value.f = parameter.defaultFloat;
        value.i = parameter.defaultInt;
        value.b = parameter.type == AnimatorParameterType::Trigger ? false : parameter.defaultBool;
        if (parameter.type == AnimatorParameterType::Int) value.f = static_cast<float>(value.i);
        _values.push_back(value);
    }
    for (const auto& layerDef : _controller->layers) {
        Layer layer;
        layer.state = layerDef.defaultState;
        for (const auto& state : layerDef.states) {
            std::vector<std::unique_ptr<StateMachineBehaviour>> made;
            for (const auto& def : state.behaviours) {
                auto behaviour = _registry ? _registry->Create(def.type, def.fields) : nullptr;
                if (behaviour)
                    made.push_back(std::move(behaviour));
                else if (_warned.insert("behaviour " + def.type).second)
                    Log::Warning("Animator: no state behaviour \"" + def.type + "\" (state " + state.name + ")");
            }
            layer.behaviours.push_back(std::move(made));
        }
        _layers.push_back(std::move(layer));
    }
}

int AnimatorGraph::Parameter(std::string_view name) const {
    const int index = _controller ? _controller->FindParameter(name) : -1;
    if (index < 0 && _warned.insert(std::string(name)).second)
        Log::Warning("Animator: parameter \"" + std::string(name) + "\" does not exist");
    return index;
}

bool AnimatorGraph::HasParameter(std::string_view name) const {
    return _controller && _controller->FindParameter(name) >= 0;
}

void AnimatorGraph::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(name); i >= 0) _values[static_cast<size_t>(i)].f = std::isfinite(value) ? value : 0.0f;
}
float AnimatorGraph::GetFloat(std::string_view name) const {
    const int i = Parameter(name);
    return i >= 0 ? _values[static_cast<size_t>(i)].f : 0.0f;
}
void AnimatorGraph::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name); i >= 0) {
        _values[static_cast<size_t>(i)].i = value;
        _values[static_cast<size_t>(i)].f = static_cast<float>(value);
    }
}
int AnimatorGraph::GetInteger(std::string_view name) const {
    const int i = Parameter(name);
    return i >= 0 ? _values[static_cast<size_t>(i)].i : 0;
}
void AnimatorGraph::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name); i >= 0) _values[static_cast<size_t>(i)].b = value;
}
bool AnimatorGraph::GetBool(std::string_view name) const {
    const int i = Parameter(name);
    return i >= 0 && _values[static_cast<size_t>(i)].b;
}
void AnimatorGraph::SetTrigger(std::string_view name) { SetBool(name, true); }
void AnimatorGraph::ResetTrigger(std::string_view name) { SetBool(name, false); }

bool AnimatorGraph::Holds(const AnimatorCondition& condition) const {
    const Value& value = _values[static_cast<size_t>(condition.parameter)];
    const auto type = _controller->parameters[static_cast<size_t>(condition.parameter)].type;
    const float number = type == AnimatorParameterType::Int ? static_cast<float>(value.i) : value.f;
    switch (condition.mode) {
    case AnimatorConditionMode::If:
        return value.b;
    case AnimatorConditionMode::IfNot:
        return !value.b;
    case AnimatorConditionMode::Greater:
        return number > condition.threshold;
    case AnimatorConditionMode::Less:
        return number < condition.threshold;
    case AnimatorConditionMode::Equals:
        return value.i == static_cast<int>(std::lround(condition.threshold));
    case AnimatorConditionMode::NotEqual:
        return value.i != static_cast<int>(std::lround(condition.threshold));
    }
    return false;
}

AnimatorStateInfo AnimatorGraph::Info(int layerIndex) const {
    AnimatorStateInfo info;
    const Layer& layer = _layers[static_cast<size_t>(layerIndex)];
    const AnimatorStateDef& state =
        _controller->layers[static_cast<size_t>(layerIndex)].states[static_cast<size_t>(layer.state)];
    info.name = state.name;
    info.normalizedTime = layer.time;
    info.length = state.length;
    info.speed = state.speed;
    info.fullPathHash = static_cast<int>(std::hash<std::string>()(state.name));
    return info;
}

AnimatorStateInfo AnimatorGraph::GetCurrentStateInfo(int layer) const {
    if (!_controller || layer < 0 || layer >= LayerCount()) return {};
    return Info(layer);
}

int AnimatorGraph::CurrentState(int layer) const {
    if (!_controller || layer < 0 || layer >= LayerCount()) return -1;
    return _layers[static_cast<size_t>(layer)].state;
}

float AnimatorGraph::CurrentNormalizedTime(int layer) const {
    if (!_controller || layer < 0 || layer >= LayerCount()) return 0.0f;
    return _layers[static_cast<size_t>(layer)].time;
}

void AnimatorGraph::Enter(int layerIndex, int state, float normalizedTime) {
    Layer& layer = _layers[static_cast<size_t>(layerIndex)];
    const AnimatorStateInfo leaving = Info(layerIndex);
    for (auto& behaviour : layer.behaviours[static_cast<size_t>(layer.state)])
        behaviour->OnStateExit(*this, leaving, layerIndex);
    layer.state = state;
    layer.time = normalizedTime;
    const AnimatorStateInfo entering = Info(layerIndex);
    for (auto& behaviour : layer.behaviours[static_cast<size_t>(state)])
        behaviour->OnStateEnter(*this, entering, layerIndex);
}

bool AnimatorGraph::Play(std::string_view state, int layer, float normalizedTime) {
    if (!_controller || layer < 0 || layer >= LayerCount()) {
        Log::Warning("Animator: Play(" + std::string(state) + ") on a layer that does not exist");
        return false;
    }
    const int index = _controller->layers[static_cast<size_t>(layer)].FindState(state);
    if (index < 0) {
        Log::Warning("Animator: Play: no state \"" + std::string(state) + "\"");
        return false;
    }
    Enter(layer, index, std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f);
    return true;
}

void AnimatorGraph::FireEvents(const AnimatorStateDef& state, float from, float to) {
    if (!_events || state.events.empty() || to <= from) return;
    // Every event time t + k (whole cycles) in (from, to]; at the very
    // start (from == 0) an event at 0 fires too.
    const float firstCycle = std::floor(from);
    for (float cycle = firstCycle; cycle <= std::floor(to); cycle += 1.0f) {
        for (const AnimationEvent& event : state.events) {
            const float at = cycle + event.time;
            const bool started = at > from || (from == 0.0f && at == 0.0f);
            if (started && at <= to) _events(event);
        }
        if (!state.loop) break;
    }
}

void AnimatorGraph::Update(float deltaTime) {
    _deltaPosition = Vector3(0.0f);
    if (!_controller || !std::isfinite(deltaTime) || deltaTime < 0.0f) return;
    const float dt = deltaTime * speed;
    for (int l = 0; l < LayerCount(); ++l) {
        const AnimatorLayerDef& def = _controller->layers[static_cast<size_t>(l)];
        Layer& layer = _layers[static_cast<size_t>(l)];
        for (int pass = 0; pass < 2; ++pass) {
            for (const AnimatorTransitionDef& transition : def.transitions) {
                if ((pass == 0) != (transition.from < 0)) continue;
                if (transition.from >= 0 && transition.from != layer.state) continue;
                if (transition.from < 0 && transition.to == layer.state && !transition.canTransitionToSelf) continue;
                if (transition.hasExitTime && layer.time < transition.exitTime) continue;
                if (transition.conditions.empty() && !transition.hasExitTime) continue; // would fire forever
                bool holds = true;
                for (const auto& condition : transition.conditions) holds = holds && Holds(condition);
                if (!holds) continue;
                for (const auto& condition : transition.conditions)
                    if (_controller->parameters[static_cast<size_t>(condition.parameter)].type ==
                        AnimatorParameterType::Trigger)
                        _values[static_cast<size_t>(condition.parameter)].b = false;
                Enter(l, transition.to, 0.0f);
                pass = 2;
                break;
            }
        }
        const AnimatorStateDef& state = def.states[static_cast<size_t>(layer.state)];
        const float from = layer.time;
        float to = from + dt * state.speed / state.length;
        if (!state.loop) to = std::min(to, 1.0f);
        layer.time = to;
        FireEvents(state, from, to);
        const AnimatorStateInfo info = Info(l);
        for (auto& behaviour : layer.behaviours[static_cast<size_t>(layer.state)])
            behaviour->OnStateUpdate(*this, info, l, dt);
    }
    const AnimatorStateDef& base = _controller->layers[0].states[static_cast<size_t>(_layers[0].state)];
    if (base.rootMotion) _deltaPosition = RootVelocity() * dt;
}

Vector3 AnimatorGraph::RootVelocity() const {
    if (!_controller) return Vector3(0.0f);
    const float forward =
        _controller->rootForward >= 0 ? _values[static_cast<size_t>(_controller->rootForward)].f : 0.0f;
    const float right = _controller->rootRight >= 0 ? _values[static_cast<size_t>(_controller->rootRight)].f : 0.0f;
    return Vector3(right, 0.0f, forward) * _controller->rootMotionSpeed;
}

} // namespace Host
