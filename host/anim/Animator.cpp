/*
 * Reads controllers and clips into caches shared by the scene, and for each character runs an
 * animation graph and carries its results out as bone poses, event messages and root motion. Awake
 * or a direct SetController call builds the graph, then hooks up its events, then fetches its
 * clips. After that LateUpdate advances the graph, writes the pose, tells the object's other
 * behaviours and moves the body last. The graph gets its clips in the controller's own order,
 * since states refer to them by number.
 */
#include "host/anim/Animator.h"

#include "host/log/Log.h"
#include "host/scene/Scene.h"
#include "host/time/Time.h"

namespace Host {

// A second call swaps only the content root; controllers and clips already cached stay as they
// were read.
AnimationModule& AnimationModule::Install(Scene& scene, ContentRoot root) {
    if (AnimationModule* existing = Find(scene)) {
        existing->_root = std::move(root);
        return *existing;
    }
    AnimationModule& module = scene.CreateObject("[Animation]").AddBehaviour<AnimationModule>();
    module._root = std::move(root);
    return module;
}

AnimationModule* AnimationModule::Find(const Scene& scene) { return scene.FindFirst<AnimationModule>(true); }

void AnimationModule::AddController(std::string path, std::shared_ptr<const AnimatorController> controller) {
    _controllers[std::move(path)] = std::move(controller);
}

// The cache key is the path as asked for; ".json" is added only to the file name. A failure stores
// nothing, so the next request reads the file again, unlike a failed clip, which is remembered.
std::shared_ptr<const AnimatorController> AnimationModule::LoadController(std::string_view path) {
    if (auto it = _controllers.find(path); it != _controllers.end()) return it->second;
    std::string why;
    std::string file(path);
    if (!file.ends_with(".json")) file += ".json";
    auto text = _root.ReadText(file, &why);
    if (!text) {
        Log::Error("Animator: cannot read controller " + std::string(path) + ": " + why);
        return nullptr;
    }
    auto controller = std::make_shared<AnimatorController>();
    std::string error;
    if (!AnimatorController::FromJson(*text, *controller, error)) {
        Log::Error("Animator: controller " + std::string(path) + ": " + error);
        return nullptr;
    }
    _controllers.emplace(std::string(path), controller);
    return controller;
}

std::shared_ptr<const AnimationClip> AnimationModule::LoadClip(std::string_view name) {
    if (auto it = _clips.find(name); it != _clips.end()) return it->second;
    const std::string file = "Animation/Clips/" + std::string(name) + ".json";
    std::string why;
    auto text = _root.ReadText(file, &why);
    if (!text) {
        Log::Error("Animator: cannot read clip " + std::string(name) + ": " + why);
        _clips.emplace(std::string(name), nullptr); // not read again
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>();
    std::string error;
    if (!AnimationClip::FromJson(*text, *clip, error)) {
        Log::Error("Animator: clip " + file + ": " + error);
        _clips.emplace(std::string(name), nullptr);
        return nullptr;
    }
    // The requested name replaces the one in the file, so FindClip matches the name the controller
    // uses.
    clip->name = std::string(name);
    _clips.emplace(std::string(name), clip);
    return clip;
}

// Replaces a cached entry of the same name, a remembered failure included. An Animator that has
// already loaded its clips keeps the ones it holds.
void AnimationModule::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (clip) _clips[clip->name] = std::move(clip);
}

void Animator::LoadClips() {
    _clips.clear();
    _boneObjects.clear();
    _bonesBound = false;
    const AnimatorController* controller = _graph.Controller();
    AnimationModule* module = AnimationModule::Find(GetScene());
    if (!controller || !module) return;
    // Keeps a null for each clip that failed, because states hold clip indices: with the second of
    // three missing, the third must still be number 2. _clips leaves the nulls out, which lets
    // FindClip dereference its entries unchecked.
    std::vector<std::shared_ptr<const AnimationClip>> byIndex;
    for (const std::string& name : controller->clips) {
        auto clip = module->LoadClip(name);
        byIndex.push_back(clip);
        if (clip) _clips.push_back(std::move(clip));
    }
    _graph.SetClips(std::move(byIndex));
}

void Animator::ApplyPose() {
    if (!_bonesBound) { // found once: the rig does not change under a character
        _boneObjects.clear();
        // A bone that is not found still gets an empty handle, so entry b stays the graph's bone
        // b.
        for (int b = 0; b < _graph.BoneCount(); ++b) {
            SceneObject* bone = FindInHierarchy(Object(), _graph.BoneName(b));
            _boneObjects.push_back(bone ? bone->Handle() : ObjectHandle());
        }
        _bonesBound = true;
    }
    for (int b = 0; b < _graph.BoneCount(); ++b) {
        if (!_graph.BonePosed(b)) continue;
        SceneObject* bone = _boneObjects[static_cast<size_t>(b)].Get();
        if (!bone) continue;
        bone->GetTransform().SetLocalPosition(_graph.BonePosition(b));
        bone->GetTransform().SetLocalRotation(_graph.BoneRotation(b));
    }
}

const AnimationClip* Animator::FindClip(std::string_view name) const {
    for (const auto& clip : _clips)
        if (clip->name == name) return clip.get();
    return nullptr;
}

bool Animator::SampleClip(std::string_view name, float seconds) {
    const AnimationClip* clip = Enabled() ? FindClip(name) : nullptr;
    if (!clip) return false;
    clip->SampleOnto(Object(), seconds);
    return true;
}

void Animator::Wire() {
    _graph.SetEventSink([this](const AnimationEvent& event) {
        auto argument = _messageArguments.find(&event);
        if (argument == _messageArguments.end()) argument = _messageArguments.emplace(&event, std::any(event)).first;
        // Said once per event: a clip's step events fire on every walker,
        // listened to or not.
        if (!Object().SendMessage(event.functionName, argument->second) && _unheard.insert(event.functionName).second)
            Log::Warning("Animator: no receiver for animation event " + event.functionName + " on " + Object().Name());
    });
}

// The speed is carried over because the designer field writes straight into the graph being
// replaced. The new graph needs its event sink set again, and LoadClips must follow the swap
// because it asks the graph for its controller.
void Animator::SetController(std::shared_ptr<const AnimatorController> shared) {
    AnimationModule* module = AnimationModule::Find(GetScene());
    const float keepSpeed = _graph.speed;
    _graph = AnimatorGraph(std::move(shared), module ? &module->StateBehaviours() : nullptr);
    _graph.speed = keepSpeed;
    _messageArguments.clear(); // keyed by the old controller's events
    Wire();
    LoadClips();
}

void Animator::Awake() {
    Wire();
    // A controller set from code before Awake wins over the designer field.
    if (_graph.HasController() || !controller.IsSet()) return;
    AnimationModule* module = AnimationModule::Find(GetScene());
    if (!module) {
        Log::Error("Animator on " + Object().Name() + ": no animation module in the scene");
        return;
    }
    if (auto loaded = module->LoadController(controller.path)) SetController(std::move(loaded));
}

Vector3 Animator::RootPosition() const { return _updated ? _rootPosition : GetTransform().Position(); }

void Animator::LateUpdate() {
    const float dt = GetTime().DeltaTime();
    _graph.Update(dt);
    _worldDelta = GetTransform().Rotation() * _graph.DeltaPosition();
    // A zero time step gives zero velocity instead of a division by zero; a move of 0.1 in 0.02 s
    // gives 5.
    _velocity = dt > 0.0f ? _worldDelta / dt : Vector3(0.0f);
    _rootPosition = GetTransform().Position() + _worldDelta;
    _updated = true;
    if (!_clips.empty()) ApplyPose();
    for (const auto& behaviour : Object().Behaviours())
        if (behaviour.get() != this && behaviour->Enabled() && !behaviour->IsPendingDestroy())
            behaviour->OnAnimatorMove();
    // The position is read again here, so a move made in OnAnimatorMove is kept and root motion is
    // added to it.
    if (applyRootMotion && _worldDelta != Vector3(0.0f))
        GetTransform().SetPosition(GetTransform().Position() + _worldDelta);
}

} // namespace Host
