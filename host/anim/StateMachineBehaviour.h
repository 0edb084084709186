// Code attached to animator states by name ("behaviours" of a state in the
// controller, each a name or {"type": name, "fields": {...}}): enter,
// update and exit callbacks with the animator and the delta time. Each
// animator makes its own instances from the registry, which reads their
// designer fields and hands them the run's random source.
#pragma once

#include "host/content/JsonFields.h"
#include "host/log/Log.h"
#include "host/random/IRandom.h"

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
    IRandom* random = nullptr; // the registry's, for behaviours that pick
    virtual void OnStateEnter(AnimatorGraph& animator, const AnimatorStateInfo& state, int layer) {}
    virtual void OnStateUpdate(AnimatorGraph& animator, const AnimatorStateInfo& state, int layer, float deltaTime) {}
    virtual void OnStateExit(AnimatorGraph& animator, const AnimatorStateInfo& state, int layer) {}
};

class StateMachineBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>(const Json& fields)>;

    template <class T>
    void Register(const std::string& name) {
        _factories[name] = [name](const Json& fields) {
            auto made = std::make_unique<T>();
            if constexpr (HasFieldsFor<T, JsonFieldReader>) {
                if (fields.is_object()) {
                    Context context(name);
                    ReadFields(fields, *made, context);
                }
            }
            return made;
        };
    }
    // nullptr for an unknown name. Bad fields are logged and keep their defaults.
    std::unique_ptr<StateMachineBehaviour> Create(std::string_view name, const Json& fields = Json()) const {
        auto it = _factories.find(name);
        if (it == _factories.end()) return nullptr;
        std::unique_ptr<StateMachineBehaviour> made = it->second(fields);
        made->random = _random;
        return made;
    }
    void SetRandom(IRandom* random) { _random = random; }

private:
    struct Context final : FieldReadContext {
        explicit Context(std::string name) : name(std::move(name)) {}
        SceneObject* FindObject(std::string_view) override { return nullptr; }
        void Warn(const std::string& message) override { Log::Warning("State behaviour " + name + ": " + message); }
        std::string name;
    };
    std::map<std::string, Factory, std::less<>> _factories;
    IRandom* _random = nullptr;
};

} // namespace Host
