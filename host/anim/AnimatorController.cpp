/*
 * Turns a controller's JSON text into an AnimatorController whose parts refer to each other by
 * index instead of by name. Order matters: parameters and listed clips are read first, then root
 * motion, then each layer with its states before its default state and transitions, so that a name
 * can be resolved as soon as it is met. Reading stops at the first problem and leaves a message
 * saying where it was. The result is built in a local controller and handed over only once
 * everything has passed.
 */
#include "host/anim/AnimatorController.h"

#include "host/io/JsonText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Host {

using nlohmann::json;

// A linear search by exact name that gives the first match, or -1. While a layer is being read it
// sees only the states added so far, which the check for duplicates relies on.
int AnimatorLayerDef::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

namespace {

// Typed access to optional members. An absent member counts as success and leaves the output as it
// was, so callers put the default there beforehand. A member of the wrong type, null included,
// fails with a message that begins with the caller's place in the document.
struct Reader {
    std::string& error;

    // Returns false so that a caller can store the message and leave in one statement.
    bool Fail(const std::string& message) {
        error = message;
        return false;
    }
    bool Number(const json& object, const char* member, float& out, const std::string& where) {
        auto it = object.find(member);
        if (it == object.end()) return true;
        if (!it->is_number() || !std::isfinite(it->get<double>()))
            return Fail(where + ": \"" + member + "\" is not a number");
        out = it->get<float>();
        return true;
    }
    bool Bool(const json& object, const char* member, bool& out, const std::string& where) {
        auto it = object.find(member);
        if (it == object.end()) return true;
        if (!it->is_boolean()) return Fail(where + ": \"" + member + "\" is not true or false");
        out = it->get<bool>();
        return true;
    }
    // "required" guards only against absence: an empty string still passes, and callers that mind
    // must test for it.
    bool String(const json& object, const char* member, std::string& out, const std::string& where, bool required) {
        auto it = object.find(member);
        if (it == object.end()) return required ? Fail(where + ": \"" + member + "\" is missing") : true;
        if (!it->is_string()) return Fail(where + ": \"" + member + "\" is not a string");
        out = it->get<std::string>();
        return true;
    }
};

// Names match exactly, case included; an unknown one leaves the output untouched and the caller
// words the error.
bool ParseType(const std::string& name, AnimatorParameterType& out) {
    if (name == "Float")
        out = AnimatorParameterType::Float;
    else if (name == "Int")
        out = AnimatorParameterType::Int;
    else if (name == "Bool")
        out = AnimatorParameterType::Bool;
    else if (name == "Trigger")
        out = AnimatorParameterType::Trigger;
    else
        return false;
    return true;
}

bool ParseMode(const std::string& name, AnimatorConditionMode& out) {
    if (name == "If")
        out = AnimatorConditionMode::If;
    else if (name == "IfNot")
        out = AnimatorConditionMode::IfNot;
    else if (name == "Greater")
        out = AnimatorConditionMode::Greater;
    else if (name == "Less")
        out = AnimatorConditionMode::Less;
    else if (name == "Equals")
        out = AnimatorConditionMode::Equals;
    else if (name == "NotEqual")
        out = AnimatorConditionMode::NotEqual;
    else
        return false;
    return true;
}

} // namespace

// On failure `out` keeps whatever it held before the call.
bool AnimatorController::FromJson(std::string_view text, AnimatorController& out, std::string& error) {
    const std::optional<json> parsed = ParseJson(text, error);
    if (!parsed) return false;
    const json& root = *parsed;
    // Must come before the first value() call, which throws on anything but an object. The nested
    // readers test is_object() first for the same reason.
    if (!root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    Reader r{error};
    AnimatorController controller;
    for (const auto& entry : root.value("parameters", json::array())) {
        AnimatorParameter parameter;
        std::string type = "Float";
        // The type is optional and stays "Float" when left out. The fallback text is used only
        // while `error` is empty, so a message already left by String is passed on.
        if (!entry.is_object() || !r.String(entry, "name", parameter.name, "a parameter", true) ||
            !r.String(entry, "type", type, "parameter " + parameter.name, false))
            return r.Fail(error.empty() ? "a parameter is not an object" : error);
        if (!ParseType(type, parameter.type))
            return r.Fail("parameter " + parameter.name + ": unknown type \"" + type + "\"");
        // Checked before the parameter is added, so it can't match itself. Unique names keep every
        // later lookup by name unambiguous.
        if (controller.FindParameter(parameter.name) >= 0)
            return r.Fail("parameter " + parameter.name + " is listed twice");
        // A number fills all three forms whatever the declared type: 2.7 gives float 2.7, int 2
        // and bool true. A bool fills only the bool form.
        if (auto value = entry.find("default"); value != entry.end()) {
            if (value->is_boolean())
                parameter.defaultBool = value->get<bool>();
            else if (value->is_number()) {
                parameter.defaultFloat = value->get<float>();
                parameter.defaultInt = static_cast<int>(value->get<double>());
                parameter.defaultBool = value->get<double>() != 0.0;
            } else
                return r.Fail("parameter " + parameter.name + ": \"default\" is not a number or bool");
        }
        controller.parameters.push_back(parameter);
    }
    // A repeated name is dropped and the first position counts: ["Walk", "Run", "Walk"] gives Walk
    // 0 and Run 1.
    for (const auto& clip : root.value("clips", json::array())) {
        if (!clip.is_string() || clip.get<std::string>().empty()) return r.Fail("a clip is not a name");
        if (std::find(controller.clips.begin(), controller.clips.end(), clip.get<std::string>()) ==
            controller.clips.end())
            controller.clips.push_back(clip.get<std::string>());
    }
    // Resolves a parameter name to its index. An unknown name writes -1 and fails, so parameters
    // have to be declared in the "parameters" list before anything can use them.
    auto parameterIndex = [&](const std::string& name, int& out, const std::string& where) {
        out = controller.FindParameter(name);
        return out >= 0 ? true : r.Fail(where + ": no parameter \"" + name + "\"");
    };
    if (auto motion = root.find("rootMotion"); motion != root.end()) {
        if (!motion->is_object()) return r.Fail("\"rootMotion\" is not an object");
        std::string forward, right;
        if (!r.String(*motion, "forward", forward, "rootMotion", false) ||
            !r.String(*motion, "right", right, "rootMotion", false) ||
            !r.Number(*motion, "speed", controller.rootMotionSpeed, "rootMotion"))
            return false;
        // An empty name is treated like an absent one and leaves the index at its default.
        if (!forward.empty() && !parameterIndex(forward, controller.rootForward, "rootMotion")) return false;
        if (!right.empty() && !parameterIndex(right, controller.rootRight, "rootMotion")) return false;
    }
    // Finds a clip's index and appends the name if it is new, so a state may use a clip that
    // "clips" doesn't list. With only "Idle" listed, a state using "Walk" gets 1 and the list
    // grows to two. Names are only ever appended, so indices given out earlier stay valid.
    auto clipIndex = [&](const std::string& name) {
        auto it = std::find(controller.clips.begin(), controller.clips.end(), name);
        if (it != controller.clips.end()) return static_cast<int>(it - controller.clips.begin());
        controller.clips.push_back(name);
        return static_cast<int>(controller.clips.size()) - 1;
    };
    // A blend tree, flattened into state.blend (the root first); returns
    // the node's index through the vector's growth.
    std::function<bool(const json&, AnimatorStateDef&, const std::string&, int)> readBlend =
        [&](const json& node, AnimatorStateDef& state, const std::string& at, int depth) -> bool {
        constexpr int kMaxDepth = 8;
        constexpr size_t kMaxChildren = 64;
        // The root is at depth 0, so nine levels are accepted and a tenth fails. The limit also
        // bounds the recursion on a hostile or mistaken document.
        if (depth > kMaxDepth) return r.Fail(at + ": blend trees nest too deep");
        if (!node.is_object()) return r.Fail(at + ": a blend is not an object");
        std::string type = "1D";
        if (!r.String(node, "type", type, at + " blend", false)) return false;
        // Holds only the type and parameters. It is copied into state.blend before the children
        // are read, so children must be added to that stored node and not to this one.
        BlendNodeDef def;
        if (type == "1D") {
            def.type = BlendNodeDef::Type::Simple1D;
            std::string parameter;
            if (!r.String(node, "parameter", parameter, at + " blend", true) ||
                !parameterIndex(parameter, def.parameterX, at + " blend"))
                return false;
        } else if (type == "2D") {
            def.type = BlendNodeDef::Type::Freeform2D;
            const auto parameters = node.find("parameters");
            if (parameters == node.end() || !parameters->is_array() || parameters->size() != 2 ||
                !(*parameters)[0].is_string() || !(*parameters)[1].is_string())
                return r.Fail(at + " blend: \"parameters\" must name two parameters");
            if (!parameterIndex((*parameters)[0].get<std::string>(), def.parameterX, at + " blend") ||
                !parameterIndex((*parameters)[1].get<std::string>(), def.parameterY, at + " blend"))
                return false;
        } else
            return r.Fail(at + ": unknown blend type \"" + type + "\"");
        const json children = node.value("children", json::array());
        if (!children.is_array() || children.empty()) return r.Fail(at + " blend: needs children");
        if (children.size() > kMaxChildren) return r.Fail(at + " blend: too many children");
        // The node is kept by index and not by reference, because adding children can reallocate
        // state.blend.
        const size_t self = state.blend.size();
        state.blend.push_back(def);
        for (const json& child : children) {
            if (!child.is_object()) return r.Fail(at + " blend: a child is not an object");
            Vector2 where(0.0f);
            if (def.type == BlendNodeDef::Type::Simple1D) {
                // Tested separately because Number accepts an absent member, which would quietly
                // put the child at 0.
                if (!child.contains("threshold")) return r.Fail(at + " blend: a child has no \"threshold\"");
                if (!r.Number(child, "threshold", where.x, at + " blend")) return false;
            } else {
                const auto position = child.find("position");
                const bool numbers = position != child.end() && position->is_array() && position->size() == 2 &&
                                     (*position)[0].is_number() && (*position)[1].is_number();
                if (!numbers) return r.Fail(at + " blend: a child's \"position\" is not two numbers");
                where = Vector2((*position)[0].get<float>(), (*position)[1].get<float>());
                if (!std::isfinite(where.x) || !std::isfinite(where.y))
                    return r.Fail(at + " blend: a child's \"position\" is not finite");
            }
            // The slot the child is about to take. This holds for a nested blend too, since
            // readBlend adds its own node before that node's children. For a root with clip A, a
            // blend of B and C, then clip D, the slots are root 0, A 1, blend 2, B 3, C 4, D 5;
            // the root's children are 1, 2 and 5, and leafCount is 4.
            const int index = static_cast<int>(state.blend.size());
            if (auto clip = child.find("clip"); clip != child.end()) {
                if (!clip->is_string() || clip->get<std::string>().empty())
                    return r.Fail(at + " blend: a child's \"clip\" is not a name");
                BlendNodeDef leaf;
                leaf.clip = clipIndex(clip->get<std::string>());
                state.blend.push_back(leaf);
                ++state.leafCount;
            } else if (auto nested = child.find("blend"); nested != child.end()) {
                if (!readBlend(*nested, state, at, depth + 1)) return false;
            } else
                return r.Fail(at + " blend: a child has neither a \"clip\" nor a \"blend\"");
            // Children and their positions grow together, so entry i of `at` belongs to entry i of
            // `children`.
            state.blend[self].children.push_back(index);
            state.blend[self].at.push_back(where);
        }
        // Thresholds must rise strictly: 0, 1, 2 passes while 0, 1, 1 fails, so no two children
        // share a point. The order in the file is kept, not sorted. 2D positions have no such
        // rule.
        if (def.type == BlendNodeDef::Type::Simple1D) {
            const auto& at1 = state.blend[self].at;
            for (size_t i = 1; i < at1.size(); ++i)
                if (!(at1[i].x > at1[i - 1].x)) return r.Fail(at + " blend: thresholds must rise");
        }
        return true;
    };
    const json layers = root.value("layers", json::array());
    if (!layers.is_array() || layers.empty()) return r.Fail("needs at least one layer");
    for (const auto& layerJson : layers) {
        AnimatorLayerDef layer;
        if (!layerJson.is_object() || !r.String(layerJson, "name", layer.name, "a layer", false))
            return r.Fail("a layer is not an object");
        const std::string where = "layer " + layer.name;
        if (!r.Number(layerJson, "weight", layer.weight, where)) return false;
        // A weight outside the range is pulled in rather than refused: 1.5 becomes 1.
        layer.weight = std::clamp(layer.weight, 0.0f, 1.0f);
        std::string weightParameter;
        if (!r.String(layerJson, "weightParameter", weightParameter, where, false)) return false;
        if (!weightParameter.empty() && !parameterIndex(weightParameter, layer.weightParameter, where)) return false;
        // Bone names are stored as written; whether such a bone exists is not checked here.
        for (const auto& bone : layerJson.value("mask", json::array())) {
            if (!bone.is_string()) return r.Fail(where + ": a mask entry is not a bone name");
            layer.mask.push_back(bone.get<std::string>());
        }
        for (const auto& stateJson : layerJson.value("states", json::array())) {
            AnimatorStateDef state;
            if (!stateJson.is_object() || !r.String(stateJson, "name", state.name, where + " state", true))
                return false;
            const std::string at = where + " state " + state.name;
            if (!r.Number(stateJson, "length", state.length, at) || !r.Number(stateJson, "speed", state.speed, at) ||
                !r.Bool(stateJson, "loop", state.loop, at) || !r.Bool(stateJson, "rootMotion", state.rootMotion, at) ||
                !r.String(stateJson, "clip", state.clip, at, false))
                return false;
            // Only an explicit "length" turns this off. The flag is settled further down, once it
            // is known whether the state has a clip or a blend at all.
            state.lengthFromClips = !stateJson.contains("length");
            if (!state.clip.empty()) state.clipIndex = clipIndex(state.clip);
            if (auto blend = stateJson.find("blend"); blend != stateJson.end()) {
                // A state has one source of motion at most. An empty "clip" counts as none, so it
                // may stand beside a blend.
                if (!state.clip.empty()) return r.Fail(at + ": has both a \"clip\" and a \"blend\"");
                if (!readBlend(*blend, state, at, 0)) return false;
            }
            // Without a clip or blend there is nothing to take a length from, so the state keeps
            // its default length.
            if (state.clipIndex < 0 && state.blend.empty()) state.lengthFromClips = false;
            if (!(state.length > 0.0f)) return r.Fail(at + ": \"length\" must be above 0");
            // Runs before the state is added, so a hit means an earlier state of this layer has
            // the name. Other layers may reuse it.
            if (layer.FindState(state.name) >= 0) return r.Fail(at + " is listed twice");
            // Two forms are accepted: a plain name, or an object with a "type" and optional
            // "fields". The fields are kept as raw JSON, and the type name is not looked up here.
            for (const auto& behaviour : stateJson.value("behaviours", json::array())) {
                if (behaviour.is_string()) {
                    state.behaviours.emplace_back(behaviour.get<std::string>());
                    continue;
                }
                const bool named = behaviour.is_object() && behaviour.contains("type") && behaviour["type"].is_string();
                if (!named) return r.Fail(at + ": a behaviour is neither a name nor {\"type\": name}");
                StateBehaviourDef def(behaviour["type"].get<std::string>());
                if (behaviour.contains("fields")) {
                    if (!behaviour["fields"].is_object())
                        return r.Fail(at + ": a behaviour's \"fields\" is not an object");
                    def.fields = behaviour["fields"];
                }
                state.behaviours.push_back(std::move(def));
            }
            for (const auto& eventJson : stateJson.value("events", json::array())) {
                AnimationEvent event;
                if (!eventJson.is_object() ||
                    !r.String(eventJson, "function", event.functionName, at + " event", true) ||
                    !r.Number(eventJson, "time", event.time, at + " event") ||
                    !r.String(eventJson, "string", event.stringParameter, at + " event", false) ||
                    !r.Number(eventJson, "float", event.floatParameter, at + " event"))
                    return false;
                // Only a JSON integer passes: 2 is accepted, while 2.0 is a floating-point number
                // to the parser and fails.
                if (auto i = eventJson.find("int"); i != eventJson.end()) {
                    if (!i->is_number_integer()) return r.Fail(at + " event: \"int\" is not a whole number");
                    event.intParameter = i->get<int>();
                }
                // Event times are fractions of one cycle, not seconds, and both ends are allowed.
                // In a state of length 2, time 0.25 lies half a second in at normal speed. An
                // event without a time gets 0.
                if (event.time < 0.0f || event.time > 1.0f)
                    return r.Fail(at + " event " + event.functionName + ": time outside 0..1");
                state.events.push_back(event);
            }
            layer.states.push_back(std::move(state));
        }
        if (layer.states.empty()) return r.Fail(where + " has no states");
        // The first state in the file is the default unless the layer names another. The check for
        // an empty layer just above is what makes front() valid.
        std::string defaultState = layer.states.front().name;
        if (!r.String(layerJson, "defaultState", defaultState, where, false)) return false;
        layer.defaultState = layer.FindState(defaultState);
        if (layer.defaultState < 0) return r.Fail(where + ": no default state \"" + defaultState + "\"");
        // Read after all of the layer's states, so a transition may lead to a state listed later.
        // States of other layers can't be named.
        for (const auto& transitionJson : layerJson.value("transitions", json::array())) {
            AnimatorTransitionDef transition;
            std::string from = "Any", to;
            if (!transitionJson.is_object() || !r.String(transitionJson, "from", from, where + " transition", false) ||
                !r.String(transitionJson, "to", to, where + " transition", true))
                return false;
            const std::string at = where + " transition " + from + " -> " + to;
            // -1 stands for "from any state", which is also what a missing "from" gives. "Any" is
            // tested before the lookup, so a state of that name can't be picked as a source.
            transition.from = from == "Any" ? -1 : layer.FindState(from);
            transition.to = layer.FindState(to);
            // FindState gives -1 for an unknown name as well, so the text is compared again to
            // tell the two apart: "Any" with -1 passes, a misspelt "Idel" with -1 fails.
            if ((from != "Any" && transition.from < 0) || transition.to < 0) return r.Fail(at + ": unknown state");
            if (!r.Bool(transitionJson, "hasExitTime", transition.hasExitTime, at) ||
                !r.Number(transitionJson, "exitTime", transition.exitTime, at) ||
                !r.Number(transitionJson, "duration", transition.duration, at) ||
                !r.Bool(transitionJson, "canTransitionToSelf", transition.canTransitionToSelf, at))
                return false;
            for (const auto& conditionJson : transitionJson.value("conditions", json::array())) {
                AnimatorCondition condition;
                // A condition without a mode is an "If". The parameter's type is not compared with
                // the mode.
                std::string parameter, mode = "If";
                if (!conditionJson.is_object() || !r.String(conditionJson, "parameter", parameter, at, true) ||
                    !r.String(conditionJson, "mode", mode, at, false) ||
                    !r.Number(conditionJson, "threshold", condition.threshold, at))
                    return false;
                if (!parameterIndex(parameter, condition.parameter, at)) return false;
                if (!ParseMode(mode, condition.mode)) return r.Fail(at + ": unknown condition mode \"" + mode + "\"");
                transition.conditions.push_back(condition);
            }
            layer.transitions.push_back(std::move(transition));
        }
        controller.layers.push_back(std::move(layer));
    }
    // Reached only when everything has passed, so the caller gets a complete controller or none of
    // it.
    out = std::move(controller);
    return true;
}

} // namespace Host
