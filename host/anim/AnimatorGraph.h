// The running state of one animator over a shared controller: parameter
// values, the current state of every layer, state behaviours, events, the
// pose of the bones and the root motion.
//
// Update(dt), with dt scaled by `speed`, per layer:
//   1. the first transition that fires (any-state ones first, then the
//      current state's, in content order) switches the state: OnStateExit
//      of the old state's behaviours, OnStateEnter of the new; triggers its
//      conditions read are consumed. With a duration the old state keeps
//      playing under the new one, fading out linearly over that many
//      seconds; a transition firing during a fade starts a new one from
//      the state faded to;
//   2. the state's time advances by dt * state speed / length (a blend
//      tree's length is its clips' by weight); its events, and those of the
//      clip weighing most in it, fire in order as their time is passed
//      (each cycle again while looping; a non-looping state stops at 1);
//   3. OnStateUpdate of the state's behaviours.
// A transition fires when all its conditions hold and, with hasExitTime,
// the state's normalised time has reached exitTime.
//
// The pose: each layer's state (and the one fading out) samples its clips
// at the same normalised time, weighted by the blend tree; a layer after
// the first overrides the bones of its mask by its weight. Bones no clip
// keys are left alone.
//
// Root motion, while the base layer's state has rootMotion: the travel of
// its clips' roots by weight (AnimationClip.h) when any of them has one;
// otherwise procedural: the body moves in its own axes by (right, 0,
// forward) parameters times the controller's rootMotion speed, per second.
// DeltaPosition() is that movement of the last Update, in the body's local
// axes; fading states share it by their weights.
//
// Unknown parameter names are logged once per name and read as 0/false.
// Update allocates nothing once built.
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

    // The controller's clips, index for index (nullptr where one did not
    // load); binds their bones into the rig.
    void SetClips(std::vector<std::shared_ptr<const AnimationClip>> clips);
    const AnimationClip* Clip(int index) const;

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
    // Poses the bones from the current states at their times without
    // moving time on (Update does it too).
    void Evaluate();

    // The rig: every bone some clip keys, by name, and its pose of the last
    // evaluation (local position and rotation; unposed bones are left).
    int BoneCount() const { return static_cast<int>(_bones.size()); }
    const std::string& BoneName(int bone) const { return _bones[static_cast<size_t>(bone)]; }
    bool BonePosed(int bone) const { return _posed[static_cast<size_t>(bone)] != 0; }
    Vector3 BonePosition(int bone) const { return _pose[static_cast<size_t>(bone)].position; }
    Quaternion BoneRotation(int bone) const { return _pose[static_cast<size_t>(bone)].rotation; }

    bool IsInTransition(int layer = 0) const;
    // A layer's weight now: 1 for the first, else its parameter's or the
    // set one.
    float LayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    // Calls `visit(clip, weight)` for every clip the layer's current state
    // plays now with a weight above 0; allocates nothing.
    template <class Visit>
    void ForEachPlayingClip(int layer, Visit&& visit) const {
        const size_t count = PlayingLeaves(layer);
        for (size_t i = 0; i < count; ++i)
            if (const AnimationClip* clip = Clip(_visitLeaves[i].clip); clip && _visitLeaves[i].weight > 0.0f)
                visit(*clip, _visitLeaves[i].weight);
    }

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
        float time = 0.0f;  // normalised
        int fromState = -1; // fading out; -1 for none
        float fromTime = 0.0f;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        float weight = 1.0f;
        std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours; // per state
        std::vector<uint8_t> mask;                                                   // per rig bone
    };
    struct Leaf {
        int clip = -1;
        float weight = 0.0f;
    };
    struct BonePose {
        Vector3 position{0.0f};
        Quaternion rotation = IdentityQuaternion();
    };
    void Build();
    void BuildRig();
    int Parameter(std::string_view name) const;
    bool Holds(const AnimatorCondition& condition) const;
    void Enter(int layerIndex, int state, float normalizedTime);
    void FireEvents(const std::vector<AnimationEvent>& events, bool loop, float from, float to);
    AnimatorStateInfo Info(int layerIndex) const;
    // The clips of a state with their weights, into _leaves from `first`;
    // returns the end.
    size_t Leaves(const AnimatorStateDef& state, size_t first);
    void LeavesOf(const AnimatorStateDef& state, int node, float weight);
    float StateLength(const AnimatorStateDef& state, size_t first, size_t end) const;
    Vector3 StateRoot(const AnimatorStateDef& state, size_t first, size_t end, float from, float to, float dt) const;
    float FadeShare(const Layer& layer) const;
    // The current state's clips of a layer into _visitLeaves; their count.
    size_t PlayingLeaves(int layer) const;
    void Accumulate(size_t first, size_t end, float normalizedTime, float share, const std::vector<uint8_t>& mask);

    std::shared_ptr<const AnimatorController> _controller;
    const StateMachineBehaviourRegistry* _registry = nullptr;
    std::vector<Value> _values;
    std::vector<Layer> _layers;
    Vector3 _deltaPosition{0.0f};
    std::vector<std::shared_ptr<const AnimationClip>> _clips;
    std::vector<std::string> _bones;
    std::vector<std::vector<int>> _clipBones; // per clip: its bones' rig indexes (-1: none)
    std::vector<BonePose> _pose;
    std::vector<uint8_t> _posed;
    std::vector<Vector3> _sumPosition; // a layer's pose being summed
    std::vector<Vector4> _sumRotation;
    std::vector<float> _sumWeight;
    std::vector<Leaf> _leaves;              // reserved for the largest states: never grows in Update
    mutable std::vector<Leaf> _visitLeaves; // the same, for a look from outside
    EventSink _events;
    mutable std::set<std::string, std::less<>> _warned;
};

} // namespace Host
