// The animator behaviour of a character and the module it loads its graph
// from.
//
// AnimationModule (one per scene, installed by the composition root with
// the content root): reads controllers ("Animation/Character" ->
// content/Animation/Character.json) once and shares them, and holds the
// registry of state behaviours by name that the game fills.
//
// Animator (designer fields "controller", "applyRootMotion", "speed"): on
// Awake it builds its graph from the module. Each LateUpdate (after the
// navigation agents) it updates the graph, sends animation events to the
// object's behaviours as messages (name = the event's function, argument =
// the AnimationEvent), calls OnAnimatorMove on the object's enabled
// behaviours and then, with applyRootMotion, moves the object by the root
// motion (AnimatorGraph.h). The controller's clips are loaded with the
// graph and their bones found by name under the object once; each
// LateUpdate writes the graph's pose onto them. A disabled animator runs
// nothing and so writes no bone.
#pragma once

#include "host/anim/AnimationClip.h"
#include "host/anim/AnimatorGraph.h"
#include "host/content/ContentRoot.h"
#include "host/content/ResourceRef.h"
#include "host/scene/Behaviour.h"

#include <any>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Host {

struct AnimatorControllerAsset;

class AnimationModule : public Behaviour {
public:
    static AnimationModule& Install(Scene& scene, ContentRoot root);
    static AnimationModule* Find(const Scene& scene);

    StateMachineBehaviourRegistry& StateBehaviours() { return _behaviours; }
    // Cached; nullptr with an error logged when missing or malformed.
    [[nodiscard]] std::shared_ptr<const AnimatorController> LoadController(std::string_view path);
    // For tests and tools: a controller under a path without a file.
    void AddController(std::string path, std::shared_ptr<const AnimatorController> controller);
    // "Animation/Clips/<name>.json", cached; nullptr with an error logged
    // when missing or malformed.
    [[nodiscard]] std::shared_ptr<const AnimationClip> LoadClip(std::string_view name);
    void AddClip(std::shared_ptr<const AnimationClip> clip);

private:
    ContentRoot _root;
    StateMachineBehaviourRegistry _behaviours;
    std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> _controllers;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> _clips;
};

class Animator : public Behaviour {
public:
    static constexpr int kExecutionOrder = 60;

    ResourceRef<AnimatorControllerAsset> controller;
    bool applyRootMotion = true;

    template <class V>
    void Fields(V& v) {
        v("controller", controller);
        v("applyRootMotion", applyRootMotion);
        v("speed", _graph.speed);
    }

    void Awake() override;
    void LateUpdate() override;

    AnimatorGraph& Graph() { return _graph; }
    // Builds the graph from a controller now (tests, code-made characters).
    void SetController(std::shared_ptr<const AnimatorController> controller);

    float Speed() const { return _graph.speed; }
    void SetSpeed(float speed) { _graph.speed = speed; }
    void SetFloat(std::string_view name, float value) { _graph.SetFloat(name, value); }
    float GetFloat(std::string_view name) const { return _graph.GetFloat(name); }
    void SetInteger(std::string_view name, int value) { _graph.SetInteger(name, value); }
    int GetInteger(std::string_view name) const { return _graph.GetInteger(name); }
    void SetBool(std::string_view name, bool value) { _graph.SetBool(name, value); }
    bool GetBool(std::string_view name) const { return _graph.GetBool(name); }
    void SetTrigger(std::string_view name) { _graph.SetTrigger(name); }
    void ResetTrigger(std::string_view name) { _graph.ResetTrigger(name); }
    bool Play(std::string_view state, int layer = 0, float normalizedTime = 0.0f) {
        return _graph.Play(state, layer, normalizedTime);
    }
    AnimatorStateInfo GetCurrentStateInfo(int layer = 0) const { return _graph.GetCurrentStateInfo(layer); }

    // The controller's clips in its order (a clip that did not load is
    // left out), and the first of them with a name.
    const std::vector<std::shared_ptr<const AnimationClip>>& Clips() const { return _clips; }
    const AnimationClip* FindClip(std::string_view name) const;
    // Poses the bones from a clip at a time in seconds; false, writing
    // nothing, for a disabled animator or a clip it does not have.
    bool SampleClip(std::string_view name, float seconds);
    // Writes the graph's last pose onto the bones (LateUpdate does it).
    void ApplyPose();

    // Root motion of the last update, in world space.
    Vector3 DeltaPosition() const { return _worldDelta; }
    Quaternion DeltaRotation() const { return IdentityQuaternion(); }
    // Where root motion put (or, without applyRootMotion, would put) the
    // body at the last update; the body's position before the first.
    Vector3 RootPosition() const;
    // DeltaPosition() per second of the last update.
    Vector3 Velocity() const { return _velocity; }

private:
    void Wire();
    void LoadClips();
    AnimatorGraph _graph;
    std::vector<std::shared_ptr<const AnimationClip>> _clips;
    std::vector<ObjectHandle> _boneObjects; // the graph's rig bones under the object
    bool _bonesBound = false;
    // Each event's message argument, made on its first firing: an event that
    // fires every step allocates nothing after that.
    std::map<const AnimationEvent*, std::any> _messageArguments;
    std::set<std::string, std::less<>> _unheard; // events no behaviour took, warned of once
    Vector3 _worldDelta{0.0f};
    Vector3 _velocity{0.0f};
    Vector3 _rootPosition{0.0f};
    bool _updated = false;
};

} // namespace Host
