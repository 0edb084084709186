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
// cycle). A transition with a "duration" (seconds) crossfades from the old
// state's pose to the new one's over that time; without, it switches.
//
// A state's "length" is its cycle in seconds. "clips" at the top lists the
// controller's clips by name (files under "Animation/Clips/", see
// AnimationClip.h); a state's "clip" plays one of them, listed or not (it
// is added to the list); without a "length" the state's cycle is the
// clip's. A state's "blend" plays a blend tree of clips instead, its cycle
// the weighted one of its clips:
//
//   "blend": { "type": "1D", "parameter": "Forward&Back",
//              "children": [ { "clip": "Idle", "threshold": 0 },
//                            { "blend": { ... }, "threshold": 5 } ] }
//   "blend": { "type": "2D", "parameters": ["Left&Right", "Forward&Back"],
//              "children": [ { "clip": "Walk", "position": [0, 5] } ] }
//
// A 1D tree blends the two children whose thresholds enclose the parameter
// (the nearest one outside them); a 2D tree weighs its children by
// gradient bands (each child full at its own position, nothing at the
// others'). A layer after the first may carry "weight" (0..1, default 1),
// "weightParameter" (a float parameter that sets its weight every update)
// and "mask" (the bones it poses; none: all of them); it overrides the
// layers below it by its weight.
//
// Root motion: a base-layer state whose clips carry a root translation
// (AnimationClip.h) moves the body by them; otherwise by the procedural
// rootMotion parameters below (AnimatorGraph.h).
#pragma once

#include "host/anim/AnimationClip.h"
#include "host/content/JsonFields.h"
#include "host/math/Math.h"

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

// A state behaviour by its registered name, with its designer fields.
struct StateBehaviourDef {
    StateBehaviourDef() = default;
    StateBehaviourDef(std::string type) : type(std::move(type)) {} // NOLINT(google-explicit-constructor)
    StateBehaviourDef(const char* type) : type(type) {}            // NOLINT(google-explicit-constructor)
    std::string type;
    Json fields = Json::object();
};

// One node of a blend tree: a clip (a leaf) or a blend of its children.
// Nodes of a state are kept flat, the root first; children by index.
struct BlendNodeDef {
    enum class Type { Clip, Simple1D, Freeform2D };
    Type type = Type::Clip;
    int clip = -1;             // Clip: index into the controller's clips
    int parameterX = -1;       // 1D and 2D (x)
    int parameterY = -1;       // 2D (y)
    std::vector<int> children; // node indexes
    std::vector<Vector2> at;   // each child's threshold (x) or position
};

struct AnimatorStateDef {
    std::string name;
    float length = 1.0f; // seconds per cycle
    float speed = 1.0f;
    bool loop = true;
    bool rootMotion = true;
    std::string clip; // empty: the state poses nothing (unless it blends)
    int clipIndex = -1;
    bool lengthFromClips = false;    // no "length" given: the clips' cycle
    std::vector<BlendNodeDef> blend; // empty: no blend tree
    int leafCount = 0;               // clips the state can play at once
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
    float weight = 1.0f;
    int weightParameter = -1;
    std::vector<std::string> mask; // bone names; empty: every bone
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
