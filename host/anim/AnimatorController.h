// An animator's state graph as designers write it (JSON), read once and
// shared by every animator that uses it.
//
//   { "parameters": [ { "name": "Forward&Back", "type": "Float", "default": 0 },
//                     { "name": "Attack", "type": "Trigger" } ],
//     "rootMotion": { "forward": "Forward&Back", "right": "Left&Right", "speed": 1.5 },
//     "layers": [ { "name": "Base", "defaultState": "Locomotion",
//       "states": [ { "name": "Locomotion", "length": 1, "speed": 1, "loop": true,
//                     "rootMotion": true, "behaviours": ["StepSounds"],
//                     "events": [ { "time": 0.5, "function": "Step", "string": "", "float": 0, "int": 0 } ] } ],
//       "transitions": [ { "from": "Any" | "Locomotion", "to": "Attack", "hasExitTime": false,
//                          "exitTime": 0.9, "duration": 0.1, "canTransitionToSelf": false,
//                          "conditions": [ { "parameter": "Attack", "mode": "If" } ] } ] } ] }
//
// Parameter types: Float, Int, Bool, Trigger. Condition modes: If, IfNot
// (bools and triggers), Greater, Less (numbers), Equals, NotEqual (ints);
// a condition carries "threshold". Event times are normalised (0..1 of one
// cycle). Transitions switch at once; "duration" is kept for who asks.
//
// A state's "length" is its cycle in seconds. "clips" at the top lists the
// controller's clips by name (files under "Animation/Clips/", see
// AnimationClip.h); a state's "clip" plays one of them, listed or not (it
// is added to the list). Root motion is procedural, see Animator.h.
#pragma once

#include "host/content/JsonFields.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimationEvent {
    float time = 0.0f; // normalised
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

// A state behaviour by its registered name, with its designer fields.
struct StateBehaviourDef {
    StateBehaviourDef() = default;
    StateBehaviourDef(std::string type) : type(std::move(type)) {} // NOLINT(google-explicit-constructor)
    StateBehaviourDef(const char* type) : type(type) {}            // NOLINT(google-explicit-constructor)
    std::string type;
    Json fields = Json::object();
};

struct AnimatorStateDef {
    std::string name;
    float length = 1.0f; // seconds per cycle
    float speed = 1.0f;
    bool loop = true;
    bool rootMotion = true;
    std::string clip; // empty: the state poses nothing
    std::vector<StateBehaviourDef> behaviours;
    std::vector<AnimationEvent> events;
};

struct AnimatorCondition {
    int parameter = -1; // index into the parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimatorTransitionDef {
    int from = -1; // -1: any state
    int to = 0;
    bool hasExitTime = false;
    float exitTime = 1.0f;
    float duration = 0.0f;
    bool canTransitionToSelf = false;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorLayerDef {
    std::string name;
    int defaultState = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> transitions;

    int FindState(std::string_view name) const;
};

struct AnimatorController {
    std::vector<AnimatorParameter> parameters;
    std::vector<std::string> clips; // by name, in content order
    std::vector<AnimatorLayerDef> layers;
    int rootForward = -1; // parameter indexes, -1 = none
    int rootRight = -1;
    float rootMotionSpeed = 1.0f;

    int FindParameter(std::string_view name) const;

    // False with `error` naming what is wrong; nothing partial is returned.
    static bool FromJson(std::string_view text, AnimatorController& out, std::string& error);
};

} // namespace Host
