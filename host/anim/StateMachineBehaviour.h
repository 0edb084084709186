// Code attached to animator states by name ("behaviours" of a state in the
// controller): enter, update and exit callbacks with the animator and the
// delta time. Each animator makes its own instances from the registry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace Host {

class AnimatorGraph;

struct AnimatorStateInfo {
    std::string name;
    float normalizedTime = 0.0f; // cycles since entering; 1 = one full cycle
    float length = 1.0f;
    float speed = 1.0f;
    int fullPathHash = 0;
    bool IsName(std::string_view state) const { return name == state; }
};

class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(AnimatorGraph& animator, const AnimatorStateInfo& state, int layer) {}
    virtual void OnStateUpdate(AnimatorGraph& animator, const AnimatorStateInfo& state, int layer, float deltaTime) {}
    virtual void OnStateExit(AnimatorGraph& animator, const AnimatorStateInfo& state, int layer) {}
};

class StateMachineBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;

    template <class T>
    void Register(std::string name) {
        _factories[std::move(name)] = [] { return std::make_unique<T>(); };
    }
    // nullptr for an unknown name.
    std::unique_ptr<StateMachineBehaviour> Create(std::string_view name) const {
        auto it = _factories.find(name);
        return it == _factories.end() ? nullptr : it->second();
    }

private:
    std::map<std::string, Factory, std::less<>> _factories;
};

} // namespace Host
