// The scene: owns every scene object and behaviour, runs their lifecycle and
// hands out the handles that refer to them.
//
// Order: callbacks of one stage run over behaviours sorted by execution
// order (BehaviourType.h), then creation order. Building a scene or a copy
// (a BuildBatch, Instantiate) makes all objects first and then runs Awake /
// OnEnable over the batch in that same order, so references inside it are
// whole when the first Awake runs.
//
// Destroy is deferred to the end of the frame (ProcessDestroyed): the object
// and all its children get OnDisable (if enabled and active) and OnDestroy
// (if awake), parent first, then children in order; their routines end; then
// they are freed and their handles go dead. Destroys asked from OnDestroy
// are processed in the same pass.
//
// Templates are object hierarchies kept outside the scene (content loads
// them): never active in the hierarchy, no callbacks, not found by Find*.
// Instantiate copies a template or a live object: names, tags, layers,
// active flags and poses as they are, behaviours through their copy
// constructors, and references into the original remapped to the copy.
#pragma once

#include "host/jobs/JobSystem.h"
#include "host/scene/SceneObject.h"
#include "host/scene/TrackedBehaviours.h"
#include "host/tasks/TaskScheduler.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Host {

class Time;
class TaskScheduler;

class Scene {
public:
    Scene(Time& time, TaskScheduler& tasks);
    // Destroys every object (OnDisable/OnDestroy as above), then templates.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Time& GetTime() const { return _time; }
    TaskScheduler& Tasks() const { return _tasks; }
    // The scene's worker pool (hardware threads - 1 workers, at least 1),
    // made on first use, so scenes that run no jobs start no threads.
    JobSystem& Jobs();

    // A new empty object, active unless asked otherwise, at the parent's
    // origin (or the world origin).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr, bool active = true);
    // A new template root (see above).
    SceneObject& CreateTemplate(std::string name);

    // Copies of `original` and its children. The copy's name is the
    // original's; its active flag is the original's. Without a pose: with a
    // parent the copy keeps the original's local pose under it, without one
    // its world pose. With a pose, the pose is in world space; a zero
    // quaternion counts as identity. Throws std::logic_error when a
    // behaviour on the original cannot be copied.
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                             SceneObject* parent = nullptr);
    // A copy that is itself a template (a template made from another).
    SceneObject& InstantiateTemplate(const SceneObject& original);
    // Copies the behaviour's object and returns the matching behaviour of the copy.
    template <class T>
    T& Instantiate(const T& behaviour, SceneObject* parent = nullptr);

    // Deferred to the end of this frame, or to the first frame end at least
    // `delaySeconds` of scaled time later. Asking twice keeps the earlier.
    void Destroy(SceneObject& object, double delaySeconds = 0.0);
    void Destroy(ObjectHandle object, double delaySeconds = 0.0);
    void Destroy(Behaviour& behaviour);
    // Now, for templates and tooling; callbacks as for Destroy. Not from
    // inside a callback of the object itself.
    void DestroyImmediate(SceneObject& object);
    // Destroys every object and template now (teardown).
    void Clear();

    // Groups creation: Awake/OnEnable for everything made while the batch is
    // open run when the outermost batch closes.
    class BuildBatch {
    public:
        explicit BuildBatch(Scene& scene);
        // Closing the outermost batch runs the Awakes; not while an exception
        // unwinds (the next frame stage runs them then).
        ~BuildBatch() noexcept(false);
        BuildBatch(const BuildBatch&) = delete;
        BuildBatch& operator=(const BuildBatch&) = delete;

    private:
        Scene& _scene;
        int _exceptions;
    };

    // Lookups.
    SceneObject* Resolve(const ObjectHandle& handle) const;
    template <class T>
    T* Resolve(const ComponentHandle<T>& handle) const {
        return handle.Get();
    }
    // Root objects of the scene in creation order (templates excluded).
    std::vector<SceneObject*> RootObjects() const;
    // Roots in creation order, each searched depth-first; objects inactive
    // in the hierarchy are skipped unless includeInactive.
    template <class T>
    T* FindFirst(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindAll(bool includeInactive = false) const;
    SceneObject* FindObject(std::string_view name, bool includeInactive = false) const;
    // The enabled, active behaviours of type T (TrackedBehaviours.h); made
    // on first use, then kept up to date as behaviours come and go.
    template <class T>
    const TrackedBehaviours<T>& Tracked() const;
    // Changes whenever an object is made, destroyed, moved in the hierarchy
    // or changes activity, or a behaviour is added or freed: caches of what
    // lies above an object are good while it stays the same.
    uint64_t StructureVersion() const { return _structureVersion; }
    // Objects alive (pending destroy included), templates excluded.
    int ObjectCount() const;
    int TemplateObjectCount() const;

    // Frame stages, in the order the frame contract runs them.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroyed();
    // Calls f on every awake behaviour of objects active in the hierarchy
    // (application pause, focus, quit).
    template <class F>
    void ForEachActiveBehaviour(F&& f);

    // Tests: let an exception escaping a callback propagate.
    void SetRethrow(bool rethrow) { _rethrow = rethrow; }

    // Internal: used by SceneObject, Behaviour and handles.
    SceneObject* ResolveSlot(uint32_t index, uint32_t generation) const;
    Behaviour* ResolveBehaviourSlot(uint32_t index, uint32_t generation) const;
    void OnAttached(Behaviour& behaviour);
    void OnActiveChanged(SceneObject& object, bool wasActiveInHierarchy);
    void OnEnabledChanged(Behaviour& behaviour);
    void Unlink(SceneObject& object); // from its parent's children or the roots
    void Link(SceneObject& object);   // at the end of its parent's children or the roots
    void OnMoved();                   // an object changed parent
    TaskOwnerState OwnerState(TaskOwnerId owner) const;
    // Runs one callback; an exception is logged with the behaviour's type
    // and the callback name (or rethrown in tests). False when it threw.
    template <class F>
    bool Invoke(Behaviour& behaviour, const char* callback, F&& call);

private:
    struct ObjectSlot {
        std::unique_ptr<SceneObject> object;
        uint32_t generation = 1;
    };
    struct BehaviourSlot {
        Behaviour* behaviour = nullptr;
        uint32_t generation = 1;
    };
    struct PendingDestroy {
        ObjectHandle object;
        double atTime = 0.0;
    };

    SceneObject& NewObject(std::string name, SceneObject* parent, bool active, bool isTemplate);
    SceneObject& CopyHierarchy(const SceneObject& original, SceneObject* parent, ReferenceRemap& remap,
                               std::vector<SceneObject*>& made, bool asTemplate = false);
    SceneObject& CopyWithRemap(const SceneObject& original, SceneObject* parent, bool asTemplate);
    void Activate(SceneObject& object);   // became active in the hierarchy
    void Deactivate(SceneObject& object); // stopped being active in the hierarchy
    void EnableBehaviour(Behaviour& behaviour);
    void DisableBehaviour(Behaviour& behaviour);
    void RunPendingAwakes();
    void RunStarts();
    void DestroyNow(SceneObject& object);
    void DestroyBehaviourNow(Behaviour& behaviour);
    void RunDestroyCallbacks(const std::vector<SceneObject*>& objects);
    void FreeBehaviour(Behaviour& behaviour);
    void CompactOrdered();
    void QueueStart(Behaviour& behaviour);
    static void CollectSubtree(SceneObject& object, std::vector<SceneObject*>& into);
    static bool RunsBefore(const Behaviour* a, const Behaviour* b);
    void ReportFailure(Behaviour& behaviour, const char* callback, const char* what);
    enum Stage { kFixedStage, kUpdateStage, kLateStage, kStageCount };
    void RunStage(Stage stage, const char* callback, void (Behaviour::*call)());
    // The registries a behaviour's type belongs to (found once per type).
    const std::vector<TrackedBehavioursBase*>& RegistriesOf(const Behaviour& behaviour) const;
    void AddToRegistries(Behaviour& behaviour);
    void RemoveFromRegistries(Behaviour& behaviour);
    void AddRegistry(uint32_t key, std::unique_ptr<TrackedBehavioursBase> registry) const;

    Time& _time;
    TaskScheduler& _tasks;
    std::unique_ptr<JobSystem> _jobs; // outlives the objects: Clear() runs first
    std::vector<ObjectSlot> _objects;
    std::vector<uint32_t> _freeObjects;
    std::vector<BehaviourSlot> _behaviourSlots;
    std::vector<uint32_t> _freeBehaviours;
    std::vector<SceneObject*> _roots;      // creation order, templates excluded
    std::vector<Behaviour*> _ordered;      // every behaviour, execution order then creation
    std::vector<Behaviour*> _pendingAwake; // made during a batch
    std::vector<Behaviour*> _pendingStart;
    std::vector<PendingDestroy> _pendingDestroy;
    std::vector<ComponentHandle<Behaviour>> _pendingBehaviourDestroy;
    std::vector<std::unique_ptr<Behaviour>> _graveyard; // freed, deleted after _ordered is compacted
    std::vector<Behaviour*> _stageOrdered[kStageCount]; // as _ordered, only the types with that callback
    std::vector<Behaviour*> _stageList;                 // the stage's copy of its list, reused
    // Activate's and Deactivate's lists, one pair per nesting level (an
    // OnEnable may activate another object), reused.
    struct ActivationLists {
        std::vector<SceneObject*> objects;
        std::vector<Behaviour*> behaviours;
    };
    std::vector<std::unique_ptr<ActivationLists>> _activationLists;
    size_t _activationDepth = 0;
    ActivationLists& TakeActivationLists();
    std::vector<ObjectHandle> _due; // ProcessDestroyed's buffers, reused
    std::vector<PendingDestroy> _later;
    std::vector<ComponentHandle<Behaviour>> _dueBehaviours;
    // Registries by TypeKey, and which of them each behaviour type joins.
    mutable std::vector<std::unique_ptr<TrackedBehavioursBase>> _registries;
    mutable std::vector<TrackedBehavioursBase*> _registryList;
    mutable std::unordered_map<const BehaviourType*, std::vector<TrackedBehavioursBase*>> _registriesOfType;
    uint64_t _structureVersion = 1;
    struct Owner {
        SceneObject* object = nullptr;
        Behaviour* behaviour = nullptr;
    };
    std::unordered_map<int32_t, Owner> _owners; // instance id -> live object or behaviour
    int32_t _nextInstanceId = 1;
    uint64_t _nextSequence = 1;
    int _batchDepth = 0;
    int _liveObjects = 0;
    int _templateObjects = 0;
    bool _rethrow = false;
    bool _tearingDown = false;
};

// ---- templates ----

template <class T>
T& Scene::Instantiate(const T& behaviour, SceneObject* parent) {
    const SceneObject& original = behaviour.Object();
    int index = 0;
    for (const auto& b : original.Behaviours()) {
        if (b.get() == &behaviour) break;
        ++index;
    }
    SceneObject& copy = Instantiate(original, parent);
    return dynamic_cast<T&>(*copy.Behaviours()[index]);
}

template <class T>
T* Scene::FindFirst(bool includeInactive) const {
    for (SceneObject* root : _roots)
        if (T* found = root->GetBehaviourInChildren<T>(includeInactive)) return found;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindAll(bool includeInactive) const {
    std::vector<T*> all;
    for (SceneObject* root : _roots) {
        auto some = root->GetBehavioursInChildren<T>(includeInactive);
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

template <class T>
const TrackedBehaviours<T>& Scene::Tracked() const {
    const uint32_t key = TypeKey<T>();
    if (key >= _registries.size() || !_registries[key]) AddRegistry(key, std::make_unique<TrackedBehaviours<T>>());
    return static_cast<const TrackedBehaviours<T>&>(*_registries[key]);
}

template <class F>
bool Scene::Invoke(Behaviour& behaviour, const char* callback, F&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        ReportFailure(behaviour, callback, e.what()); // rethrows when asked
    } catch (...) {
        ReportFailure(behaviour, callback, "unknown exception");
    }
    return false;
}

template <class F>
void Scene::ForEachActiveBehaviour(F&& f) {
    const std::vector<Behaviour*> list = _ordered; // callbacks may add or destroy
    for (Behaviour* behaviour : list)
        if (behaviour->IsAwake() && !behaviour->_pendingDestroy && behaviour->Object().ActiveInHierarchy())
            Invoke(*behaviour, "message", [&] { f(*behaviour); });
}

} // namespace Host
