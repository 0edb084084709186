/*
 * Keeps objects and behaviours in slot tables with a generation per slot, and drives their
 * callbacks from creation to destruction. Attaching a behaviour to an active object runs Awake and
 * OnEnable at once, or at the end of the outermost BuildBatch. Each frame stage first runs waiting
 * Awakes and Starts, then walks a list kept in execution order. Destroy only queues;
 * ProcessDestroyed and DestroyImmediate run the last callbacks, free the slots and park the
 * behaviours in _graveyard, and CompactOrdered deletes them after taking them out of the ordered
 * lists.
 */
#include "host/scene/Scene.h"

#include "host/log/Log.h"
#include "host/tasks/TaskScheduler.h"
#include "host/time/Time.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <unordered_set>

namespace Host {

Scene::Scene(Time& time, TaskScheduler& tasks) : _time(time), _tasks(tasks) {
    // Lets the scheduler ask whether a task's owner is running, paused or gone. The callback
    // captures this, so the destructor has to take it back.
    _tasks.SetOwnerQuery([this](TaskOwnerId owner) { return OwnerState(owner); });
}

// Made on first use, with one worker fewer than the hardware threads: 8 threads give 7 workers.
// hardware_concurrency may return 0 when it doesn't know, and the lower bound of 1 covers that.
JobSystem& Scene::Jobs() {
    if (!_jobs)
        _jobs = std::make_unique<JobSystem>(std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1));
    return *_jobs;
}

Scene::~Scene() {
    // Runs the remaining OnDisable and OnDestroy callbacks while the scene's members still exist;
    // only then is the owner query dropped.
    Clear();
    _tasks.SetOwnerQuery({});
}

// ---- creation ----

SceneObject& Scene::NewObject(std::string name, SceneObject* parent, bool active, bool isTemplate) {
    if (parent && &parent->GetScene() != this)
        throw std::invalid_argument("CreateObject: the parent is in another scene");
    uint32_t index;
    // A freed slot is used again before the table grows. Its generation was raised when it was
    // freed, so handles to the former object don't match the new one.
    if (!_freeObjects.empty()) {
        index = _freeObjects.back();
        _freeObjects.pop_back();
    } else {
        index = static_cast<uint32_t>(_objects.size());
        _objects.emplace_back();
    }
    ObjectSlot& slot = _objects[index];
    slot.object.reset(new SceneObject(*this, std::move(name)));
    SceneObject& object = *slot.object;
    object._slot = index;
    object._generation = slot.generation;
    object._instanceId = _nextInstanceId++;
    object._sequence = _nextSequence++;
    object._activeSelf = active;
    object._template = isTemplate;
    object._parent = parent;
    Link(object);
    // Objects and behaviours draw their instance ids from one counter, so a single map can hold
    // both kinds of task owner.
    _owners[object._instanceId] = Owner{&object, nullptr};
    ++_liveObjects;
    if (object.IsTemplate()) ++_templateObjects;
    return object;
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent, bool active) {
    return NewObject(std::move(name), parent, active, false);
}

SceneObject& Scene::CreateTemplate(std::string name) { return NewObject(std::move(name), nullptr, true, true); }

// _hierarchyIndex is the object's position in its parent's child list or in _roots. A template
// without a parent joins neither list, which keeps it out of walks over the roots; Clear finds it
// through the slot table.
void Scene::Link(SceneObject& object) {
    ++_structureVersion;
    if (object._parent) {
        object._hierarchyIndex = static_cast<uint32_t>(object._parent->_children.size());
        object._parent->_children.push_back(&object);
    } else if (!object._template) {
        object._hierarchyIndex = static_cast<uint32_t>(_roots.size());
        _roots.push_back(&object);
    }
}

void Scene::Unlink(SceneObject& object) {
    ++_structureVersion;
    auto& list = object._parent ? object._parent->_children : _roots;
    auto it = std::find(list.begin(), list.end(), &object);
    if (it == list.end()) return;
    it = list.erase(it);
    // The siblings behind the gap move up by one: removing index 1 from 0, 1, 2, 3 turns the old 2
    // and 3 into 1 and 2.
    for (; it != list.end(); ++it) --(*it)->_hierarchyIndex;
}

void Scene::OnMoved() {
    for (TrackedBehavioursBase* registry : _registryList) registry->MarkUnsorted();
}

// ---- registries ----

void Scene::AddRegistry(uint32_t key, std::unique_ptr<TrackedBehavioursBase> registry) const {
    // _registries is indexed by key and may have empty gaps, while _registryList is the dense list
    // that the loops walk.
    if (key >= _registries.size()) _registries.resize(key + 1);
    // Brings a late registry up to date: behaviours already attached are counted, and those
    // already enabled are added. _ordered can still name freed behaviours until CompactOrdered
    // runs; their slot no longer points at them, so they are passed over.
    for (Behaviour* behaviour : _ordered)
        if (void* typed = registry->Cast(*behaviour);
            typed && _behaviourSlots[behaviour->_slot].behaviour == behaviour) {
            registry->Attached();
            if (behaviour->_enabledCalled) registry->Add(*behaviour, typed);
        }
    _registryList.push_back(registry.get());
    _registries[key] = std::move(registry);
    _registriesOfType.clear(); // each type is tested again against the new one
}

// Which registries a behaviour joins depends on its type alone, so the casts are tried once per
// type and the answer is cached.
const std::vector<TrackedBehavioursBase*>& Scene::RegistriesOf(const Behaviour& behaviour) const {
    auto it = _registriesOfType.find(behaviour._type);
    if (it == _registriesOfType.end()) {
        std::vector<TrackedBehavioursBase*> joins;
        for (TrackedBehavioursBase* registry : _registryList)
            if (registry->Cast(const_cast<Behaviour&>(behaviour))) joins.push_back(registry);
        it = _registriesOfType.emplace(behaviour._type, std::move(joins)).first;
    }
    return it->second;
}

void Scene::AddToRegistries(Behaviour& behaviour) {
    for (TrackedBehavioursBase* registry : RegistriesOf(behaviour)) registry->Add(behaviour, registry->Cast(behaviour));
}

void Scene::RemoveFromRegistries(Behaviour& behaviour) {
    auto it = _registriesOfType.find(behaviour._type);
    if (it != _registriesOfType.end()) {
        for (TrackedBehavioursBase* registry : it->second) registry->Remove(behaviour);
        return;
    }
    // No cached list exists for the type, for instance because AddRegistry has just cleared the
    // cache, so each registry is asked to remove the behaviour.
    for (TrackedBehavioursBase* registry : _registryList) registry->Remove(behaviour);
}

// Gives the behaviour its slot and ids, enters it in the ordered lists, then runs Awake and
// OnEnable if its object is active and no batch is open. The lists come first, so the behaviour is
// fully registered before its own code runs.
void Scene::OnAttached(Behaviour& behaviour) {
    ++_structureVersion;
    uint32_t index;
    if (!_freeBehaviours.empty()) {
        index = _freeBehaviours.back();
        _freeBehaviours.pop_back();
    } else {
        index = static_cast<uint32_t>(_behaviourSlots.size());
        _behaviourSlots.emplace_back();
    }
    BehaviourSlot& slot = _behaviourSlots[index];
    slot.behaviour = &behaviour;
    behaviour._slot = index;
    behaviour._generation = slot.generation;
    behaviour._instanceId = _nextInstanceId++;
    behaviour._sequence = _nextSequence++;
    _owners[behaviour._instanceId] = Owner{nullptr, &behaviour};

    SceneObject& object = behaviour.Object();
    if (object.IsTemplate()) return; // templates never run
    for (TrackedBehavioursBase* registry : RegistriesOf(behaviour)) registry->Attached();
    // Keeps the list sorted without a full sort. The new behaviour has the highest sequence so
    // far, so it lands behind its equals: order 0 put into -100, 0, 0, 5 goes to index 3.
    _ordered.insert(std::upper_bound(_ordered.begin(), _ordered.end(), &behaviour, RunsBefore), &behaviour);
    const BehaviourType& type = *behaviour._type;
    const bool runs[kStageCount] = {type.hasFixedUpdate, type.hasUpdate, type.hasLateUpdate};
    for (int stage = 0; stage < kStageCount; ++stage)
        if (runs[stage]) {
            auto& list = _stageOrdered[stage];
            list.insert(std::upper_bound(list.begin(), list.end(), &behaviour, RunsBefore), &behaviour);
        }
    // On an inactive object Awake waits until Activate reaches the behaviour.
    if (!object.ActiveInHierarchy()) return;
    if (_batchDepth > 0) {
        _pendingAwake.push_back(&behaviour);
        return;
    }
    // Set before the call, so that switching the object off and on inside Awake can't run Awake a
    // second time.
    behaviour._awake = true;
    Invoke(behaviour, "Awake", [&] { behaviour.Awake(); });
    // Checked after Awake because Awake may have disabled or destroyed the behaviour, switched its
    // object off, or already caused its OnEnable.
    if (behaviour._enabled && object.ActiveInHierarchy() && !behaviour._enabledCalled && !behaviour._pendingDestroy)
        EnableBehaviour(behaviour);
}

// Sequence numbers come from a counter and don't repeat, so two different behaviours never tie.
// Order -100 comes before 0, and of two with order 0 the one with sequence 7 comes before the one
// with 9.
bool Scene::RunsBefore(const Behaviour* a, const Behaviour* b) {
    const int orderA = a->_type->executionOrder;
    const int orderB = b->_type->executionOrder;
    if (orderA != orderB) return orderA < orderB;
    return a->_sequence < b->_sequence;
}

// ---- batches ----

Scene::BuildBatch::BuildBatch(Scene& scene) : _scene(scene), _exceptions(std::uncaught_exceptions()) {
    ++_scene._batchDepth;
}

// Only the outermost batch runs the waiting Awakes. A higher count of uncaught exceptions than at
// construction means the batch is being left by a throw; the Awakes then stay queued instead of
// running during unwinding. The destructor may throw because a callback's exception can be passed
// on.
Scene::BuildBatch::~BuildBatch() noexcept(false) {
    if (--_scene._batchDepth == 0 && std::uncaught_exceptions() == _exceptions) _scene.RunPendingAwakes();
}

void Scene::RunPendingAwakes() {
    while (!_pendingAwake.empty()) {
        std::vector<Behaviour*> batch;
        // The queue is emptied before the walk, so a batch opened inside an Awake can fill and
        // drain _pendingAwake without changing the list walked here. The outer loop picks up what
        // is left over.
        batch.swap(_pendingAwake);
        std::stable_sort(batch.begin(), batch.end(), RunsBefore);
        for (Behaviour* behaviour : batch) {
            // A behaviour can be queued twice, once by OnAttached and once by Activate, and may
            // have been destroyed or switched off since. One that is inactive now gets its Awake
            // from a later Activate.
            if (behaviour->_awake || behaviour->_pendingDestroy || !behaviour->Object().ActiveInHierarchy()) continue;
            behaviour->_awake = true;
            Invoke(*behaviour, "Awake", [&] { behaviour->Awake(); });
            if (behaviour->_enabled && behaviour->Object().ActiveInHierarchy() && !behaviour->_enabledCalled &&
                !behaviour->_pendingDestroy)
                EnableBehaviour(*behaviour);
        }
    }
}

// ---- activation ----

void Scene::CollectSubtree(SceneObject& object, std::vector<SceneObject*>& into) {
    // Parents go in before their children; DestroyNow walks the result backwards to free children
    // first.
    into.push_back(&object);
    for (SceneObject* child : object._children) CollectSubtree(*child, into);
}

void Scene::OnActiveChanged(SceneObject& object, bool wasActiveInHierarchy) {
    ++_structureVersion;
    // Switching an object on under an inactive parent changes nothing in the hierarchy: it was
    // inactive before and still is, so neither branch runs.
    if (object.ActiveInHierarchy())
        Activate(object);
    else if (wasActiveInHierarchy)
        Deactivate(object);
}

// Lends the lists for the current nesting level, so repeated switches reuse their memory. A
// callback that switches another object takes the next level and leaves the outer walk's lists
// alone. Each entry is allocated on its own, so references stay valid when the vector grows. The
// caller must lower _activationDepth again, which DepthGuard does.
Scene::ActivationLists& Scene::TakeActivationLists() {
    if (_activationDepth == _activationLists.size()) _activationLists.push_back(std::make_unique<ActivationLists>());
    ActivationLists& lists = *_activationLists[_activationDepth++];
    lists.objects.clear();
    lists.behaviours.clear();
    return lists;
}

namespace {
// Gives the nesting level back however the walk ends.
struct DepthGuard {
    size_t& depth;
    ~DepthGuard() { --depth; }
};
} // namespace

void Scene::Activate(SceneObject& object) {
    ActivationLists& lists = TakeActivationLists();
    const DepthGuard guard{_activationDepth};
    std::vector<SceneObject*>& objects = lists.objects;
    // The subtree and its behaviours are gathered before any callback runs, because callbacks may
    // add children or behaviours and so change the lists being read.
    CollectSubtree(object, objects);
    std::vector<Behaviour*>& behaviours = lists.behaviours;
    for (SceneObject* each : objects)
        for (const auto& behaviour : each->_behaviours) behaviours.push_back(behaviour.get());
    for (Behaviour* behaviour : behaviours) {
        SceneObject& owner = behaviour->Object();
        // A behaviour awaiting destruction that is already awake has nothing to do here. One that
        // isn't awake yet can still get its Awake, but the check further down keeps it from being
        // enabled.
        if (behaviour->_pendingDestroy && behaviour->_awake) continue;
        if (!owner.ActiveInHierarchy()) continue;
        if (!behaviour->_awake) {
            if (_batchDepth > 0) {
                _pendingAwake.push_back(behaviour);
                continue;
            }
            behaviour->_awake = true;
            Invoke(*behaviour, "Awake", [&] { behaviour->Awake(); });
        }
        if (behaviour->_enabled && owner.ActiveInHierarchy() && !behaviour->_enabledCalled &&
            !behaviour->_pendingDestroy)
            EnableBehaviour(*behaviour);
    }
}

void Scene::Deactivate(SceneObject& object) {
    ActivationLists& lists = TakeActivationLists();
    const DepthGuard guard{_activationDepth};
    std::vector<SceneObject*>& objects = lists.objects;
    CollectSubtree(object, objects);
    std::vector<Behaviour*>& behaviours = lists.behaviours;
    for (SceneObject* each : objects)
        for (const auto& behaviour : each->_behaviours) behaviours.push_back(behaviour.get());
    // OnDisable goes only to behaviours that had their OnEnable. Activity is checked again for
    // each one, since an earlier OnDisable may have switched the object back on.
    for (Behaviour* behaviour : behaviours)
        if (behaviour->_enabledCalled && !behaviour->Object().ActiveInHierarchy()) DisableBehaviour(*behaviour);
}

// Before Awake the new flag is merely kept; the code that runs Awake reads it afterwards and
// decides on OnEnable.
void Scene::OnEnabledChanged(Behaviour& behaviour) {
    if (behaviour._enabled) {
        if (behaviour._awake && !behaviour._enabledCalled && !behaviour._pendingDestroy &&
            behaviour.Object().ActiveInHierarchy())
            EnableBehaviour(behaviour);
    } else if (behaviour._enabledCalled) {
        DisableBehaviour(behaviour);
    }
}

void Scene::EnableBehaviour(Behaviour& behaviour) {
    // The flag, the registries and the Start queue are settled before OnEnable runs. If OnEnable
    // disables the behaviour again, DisableBehaviour finds complete state to undo and OnDisable is
    // still paired with it.
    behaviour._enabledCalled = true;
    AddToRegistries(behaviour);
    QueueStart(behaviour);
    Invoke(behaviour, "OnEnable", [&] { behaviour.OnEnable(); });
}

void Scene::DisableBehaviour(Behaviour& behaviour) {
    // Cleared before the callback, so a second switch-off inside OnDisable doesn't call OnDisable
    // again.
    behaviour._enabledCalled = false;
    RemoveFromRegistries(behaviour);
    Invoke(behaviour, "OnDisable", [&] { behaviour.OnDisable(); });
}

void Scene::QueueStart(Behaviour& behaviour) {
    // Start runs once in a behaviour's life, and _startQueued keeps one that is switched off and
    // on before its Start from being queued twice.
    if (behaviour._started || behaviour._startQueued) return;
    behaviour._startQueued = true;
    _pendingStart.push_back(&behaviour);
}

// ---- frame stages ----

void Scene::RunStarts() {
    if (_pendingStart.empty()) return;
    std::vector<Behaviour*> batch;
    batch.swap(_pendingStart);
    // A few starts (an object switched on again) are put in order in place;
    // the stable sort's buffer is for the loads of many.
    constexpr size_t kInPlace = 64;
    // An insertion sort: each item is rotated back to its place among those before it. With orders
    // 0, 5, -100 the third item goes to the front, giving -100, 0, 5.
    if (batch.size() <= kInPlace)
        for (auto it = batch.begin(); it != batch.end(); ++it)
            std::rotate(std::upper_bound(batch.begin(), it, *it, RunsBefore), it, it + 1);
    else
        std::stable_sort(batch.begin(), batch.end(), RunsBefore);
    for (Behaviour* behaviour : batch) {
        // Cleared even if Start is skipped below; otherwise QueueStart would refuse the behaviour
        // when it is enabled again.
        behaviour->_startQueued = false;
        if (behaviour->_started) continue;
        if (!behaviour->IsActiveAndEnabled()) continue; // queued again by its next OnEnable
        behaviour->_started = true;
        Invoke(*behaviour, "Start", [&] { behaviour->Start(); });
    }
    // The queue keeps its room, with whatever the starts queued meanwhile.
    batch.clear();
    // Behaviours enabled by these Starts aren't started in this pass. They wait for the next
    // RunStarts, at the beginning of the next stage.
    batch.insert(batch.end(), _pendingStart.begin(), _pendingStart.end());
    _pendingStart.swap(batch);
}

void Scene::RunStage(Stage stage, const char* callback, void (Behaviour::*call)()) {
    // Waiting Awakes and Starts run before every stage, not once a frame. A behaviour created and
    // enabled in Update therefore gets its Start before the same frame's LateUpdate.
    if (_batchDepth == 0) RunPendingAwakes();
    RunStarts();
    // Callbacks may add or destroy behaviours: walk a copy (destroyed ones stay allocated until compacted).
    _stageList.assign(_stageOrdered[stage].begin(), _stageOrdered[stage].end());
    // The checks are made just before each call, so a behaviour switched off earlier in this walk
    // is skipped. One added during the walk isn't in the copy and waits for the next stage.
    for (Behaviour* behaviour : _stageList)
        if (behaviour->_started && behaviour->IsActiveAndEnabled())
            Invoke(*behaviour, callback, [&] { (behaviour->*call)(); });
}

void Scene::RunFixedUpdate() { RunStage(kFixedStage, "FixedUpdate", &Behaviour::FixedUpdate); }
void Scene::RunUpdate() { RunStage(kUpdateStage, "Update", &Behaviour::Update); }
void Scene::RunLateUpdate() { RunStage(kLateStage, "LateUpdate", &Behaviour::LateUpdate); }

// Must be called from inside a catch block: the bare throw passes on the exception being handled,
// and happens only when _rethrow is set. The failure is logged either way.
void Scene::ReportFailure(Behaviour& behaviour, const char* callback, const char* what) {
    std::string where = behaviour._object ? behaviour._object->Path() : std::string("?");
    Log::Error(behaviour._type->name + "." + callback + " failed on \"" + where + "\": " + what);
    if (_rethrow) throw;
}

// ---- destruction ----

void Scene::Destroy(SceneObject& object, double delaySeconds) {
    if (&object.GetScene() != this || object._pendingDestroy) return;
    // A negative delay counts as 0. At time 10 a delay of 2 gives 12; asking again at 11 with a
    // delay of 0.5 gives 11.5, which is earlier and replaces the 12.
    const double at = _time.TimeSinceStart() + std::max(0.0, delaySeconds);
    // A handle is queued, not a pointer, so an entry whose object goes away sooner simply resolves
    // to nothing.
    const ObjectHandle handle = object.Handle();
    if (object._destroyQueued) { // asked again: the earlier time wins
        for (PendingDestroy& pending : _pendingDestroy)
            if (pending.object == handle) pending.atTime = std::min(pending.atTime, at);
        return;
    }
    object._destroyQueued = true;
    _pendingDestroy.push_back(PendingDestroy{handle, at});
}

void Scene::Destroy(ObjectHandle object, double delaySeconds) {
    if (SceneObject* target = Resolve(object)) Destroy(*target, delaySeconds);
}

// The mark is set at once although the destruction waits for ProcessDestroyed; from here on the
// behaviour can't be enabled again. A second request is ignored.
void Scene::Destroy(Behaviour& behaviour) {
    if (behaviour._pendingDestroy || !behaviour._object) return;
    behaviour._pendingDestroy = true;
    _pendingBehaviourDestroy.push_back(behaviour.Handle());
}

// Skips the queue: callbacks have run, and the object and its behaviours are deleted, by the time
// this returns.
void Scene::DestroyImmediate(SceneObject& object) {
    DestroyNow(object);
    CompactOrdered();
}

void Scene::ProcessDestroyed() {
    const double now = _time.TimeSinceStart();
    // Callbacks may ask for more destruction that is due now, so the queues are read again until
    // nothing is due. After 64 passes the rest stays queued for the next call, which stops an
    // endless chain from hanging the frame.
    for (int pass = 0; pass < 64; ++pass) {
        _due.clear();
        _later.clear();
        for (const PendingDestroy& pending : _pendingDestroy) {
            if (pending.atTime <= now)
                _due.push_back(pending.object);
            else
                _later.push_back(pending);
        }
        _pendingDestroy.swap(_later);
        _dueBehaviours.clear();
        _dueBehaviours.swap(_pendingBehaviourDestroy);
        if (_due.empty() && _dueBehaviours.empty()) break;
        // Resolved one by one, because an object may already be gone as the child of an earlier
        // one in the list.
        for (const ObjectHandle& handle : _due)
            if (SceneObject* object = Resolve(handle)) DestroyNow(*object);
        for (const auto& handle : _dueBehaviours)
            if (Behaviour* behaviour = handle.Get()) DestroyBehaviourNow(*behaviour);
    }
    CompactOrdered();
}

void Scene::RunDestroyCallbacks(const std::vector<SceneObject*>& objects) {
    std::vector<Behaviour*> behaviours;
    for (SceneObject* each : objects)
        for (const auto& behaviour : each->_behaviours) behaviours.push_back(behaviour.get());
    // Every OnDisable runs before the first OnDestroy, so no behaviour in the list is torn down
    // while a later one still awaits its OnDisable.
    for (Behaviour* behaviour : behaviours) {
        behaviour->_pendingDestroy = true;
        if (behaviour->_enabledCalled) DisableBehaviour(*behaviour);
    }
    for (Behaviour* behaviour : behaviours) {
        if (behaviour->_awake) {
            behaviour->_awake = false; // OnDestroy once
            Invoke(*behaviour, "OnDestroy", [&] { behaviour->OnDestroy(); });
        }
    }
}

void Scene::DestroyNow(SceneObject& object) {
    // Read up front, because the loop that adjusts the template count also takes the objects
    // apart.
    const bool inTemplate = object.IsTemplate();
    std::vector<SceneObject*> objects;
    CollectSubtree(object, objects);
    for (SceneObject* each : objects) each->_pendingDestroy = true;
    RunDestroyCallbacks(objects);
    // Callbacks may have added children or behaviours: give those their turn too.
    for (int pass = 0; pass < 8; ++pass) {
        std::vector<SceneObject*> again;
        CollectSubtree(object, again);
        bool more = false;
        for (SceneObject* each : again)
            for (const auto& behaviour : each->_behaviours)
                if (behaviour->_awake || behaviour->_enabledCalled) more = true;
        for (SceneObject* each : again) each->_pendingDestroy = true;
        // The newest list is kept even on the last pass, so objects added by callbacks are freed
        // with the rest.
        objects.swap(again);
        if (!more) break;
        RunDestroyCallbacks(objects);
    }

    // Only the top object is unlinked from outside; the links below it vanish as each child list
    // is cleared.
    Unlink(object);
    object._parent = nullptr;
    object._transform.Moved();
    // Free children before parents so no freed object is left with a live child list.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        SceneObject& each = **it;
        _tasks.StopAll(each._instanceId);
        for (auto& behaviour : each._behaviours) FreeBehaviour(*behaviour);
        // The behaviours stay allocated in _graveyard because _ordered, the stage lists and a walk
        // in progress may still hold plain pointers to them.
        for (auto& behaviour : each._behaviours) _graveyard.push_back(std::move(behaviour));
        each._behaviours.clear();
        ++each._behavioursVersion;
        each._children.clear();
        _owners.erase(each._instanceId);
        ObjectSlot& slot = _objects[each._slot];
        // From here old handles no longer resolve. If generation 4 was handed out, the slot now
        // says 5, also for the object that uses it next.
        ++slot.generation;
        --_liveObjects;
        if (inTemplate) --_templateObjects;
        _freeObjects.push_back(each._slot);
        // Moved out of the slot first, so the slot is already empty while the object's destructor
        // runs.
        std::unique_ptr<SceneObject> dying = std::move(slot.object);
        dying.reset();
    }
}

// The same order as for a whole object: OnDisable, OnDestroy, release of the slot, then the move
// to _graveyard. The memory lasts until CompactOrdered.
void Scene::DestroyBehaviourNow(Behaviour& behaviour) {
    SceneObject& object = behaviour.Object();
    behaviour._pendingDestroy = true;
    if (behaviour._enabledCalled) DisableBehaviour(behaviour);
    if (behaviour._awake) {
        behaviour._awake = false;
        Invoke(behaviour, "OnDestroy", [&] { behaviour.OnDestroy(); });
    }
    FreeBehaviour(behaviour);
    auto& list = object._behaviours;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &behaviour) {
            _graveyard.push_back(std::move(*it));
            list.erase(it);
            ++object._behavioursVersion;
            break;
        }
}

// Cuts a behaviour's ties to registries, tasks, owner map and slot, but doesn't delete it. It
// needs the owning object, so it must run before that object is freed.
void Scene::FreeBehaviour(Behaviour& behaviour) {
    ++_structureVersion;
    if (behaviour._enabledCalled) { // freed without its OnDisable (a failed copy)
        behaviour._enabledCalled = false;
        RemoveFromRegistries(behaviour);
    }
    if (!behaviour.Object().IsTemplate())
        for (TrackedBehavioursBase* registry : RegistriesOf(behaviour)) registry->Detached();
    _tasks.StopAll(behaviour._instanceId);
    behaviour._destroySource.Cancel();
    _owners.erase(behaviour._instanceId);
    BehaviourSlot& slot = _behaviourSlots[behaviour._slot];
    // True only while the slot still belongs to this behaviour, so the slot can't enter the free
    // list twice.
    if (slot.behaviour == &behaviour) {
        slot.behaviour = nullptr;
        ++slot.generation;
        _freeBehaviours.push_back(behaviour._slot);
    }
    // Taken out of both queues, which hold plain pointers and would otherwise reach the behaviour
    // after its deletion.
    std::erase(_pendingAwake, &behaviour);
    std::erase(_pendingStart, &behaviour);
}

void Scene::CompactOrdered() {
    if (_graveyard.empty()) return;
    // With the dead in a set, each list is cleaned in one pass, however many behaviours died.
    std::unordered_set<const Behaviour*> dead;
    for (const auto& behaviour : _graveyard) dead.insert(behaviour.get());
    const auto isDead = [&](const Behaviour* behaviour) { return dead.count(behaviour) > 0; };
    std::erase_if(_ordered, isDead);
    for (auto& list : _stageOrdered) std::erase_if(list, isDead);
    std::vector<std::unique_ptr<Behaviour>> graveyard;
    // The ordered lists are clean by now. The graveyard is emptied into a local first, so anything
    // added to it by a destructor doesn't touch the vector being cleared.
    graveyard.swap(_graveyard);
    graveyard.clear(); // destructors run now
}

void Scene::Clear() {
    _tearingDown = true;
    // Delayed requests are pointless now, as everything goes regardless of its time.
    _pendingDestroy.clear();
    _pendingBehaviourDestroy.clear();
    // OnDestroy may make new objects; a few passes catch those too.
    for (int pass = 0; pass < 8 && _liveObjects > 0; ++pass) {
        while (!_roots.empty()) DestroyNow(*_roots.front());
        // Catches what _roots doesn't list, namely templates without a parent. It goes by index
        // because callbacks may create objects and grow the table.
        for (size_t index = 0; index < _objects.size(); ++index) {
            SceneObject* object = _objects[index].object.get();
            if (object && !object->_parent) DestroyNow(*object);
        }
        CompactOrdered();
    }
    _tearingDown = false;
}

// ---- instantiate ----

SceneObject& Scene::CopyHierarchy(const SceneObject& original, SceneObject* parent, ReferenceRemap& remap,
                                  std::vector<SceneObject*>& made, bool asTemplate) {
    SceneObject& copy = NewObject(original._name, parent, original._activeSelf, asTemplate);
    made.push_back(&copy);
    copy._tag = original._tag;
    copy._layer = original._layer;
    copy._transform._localPosition = original._transform._localPosition;
    copy._transform._localRotation = original._transform._localRotation;
    copy._transform._localScale = original._transform._localScale;
    copy._transform.Moved();
    // Only the pair is recorded here. References are rewritten by CopyWithRemap after the whole
    // tree exists, since a field may point at a sibling not copied yet.
    remap.AddObject(original.Handle(), copy.Handle());
    for (const auto& behaviour : original._behaviours) {
        const BehaviourType& type = *behaviour->_type;
        if (!type.clone) throw std::logic_error("Instantiate: " + type.name + " cannot be copied");
        Behaviour& cloned = copy.Attach(type.clone(*behaviour), type);
        remap.AddBehaviour(behaviour->Handle(), cloned.Handle());
    }
    for (const SceneObject* child : original._children) CopyHierarchy(*child, &copy, remap, made);
    return copy;
}

SceneObject& Scene::CopyWithRemap(const SceneObject& original, SceneObject* parent, bool asTemplate) {
    ReferenceRemap remap;
    std::vector<SceneObject*> objects;
    SceneObject* made = nullptr;
    try {
        made = &CopyHierarchy(original, parent, remap, objects, asTemplate);
    } catch (...) {
        // The first object made is the root of the copy, so destroying it removes everything made
        // before the failure. The exception then goes on to the caller.
        if (!objects.empty()) DestroyNow(*objects.front());
        CompactOrdered();
        throw;
    }
    for (SceneObject* object : objects)
        for (const auto& behaviour : object->_behaviours)
            if (behaviour->_type->remap) behaviour->_type->remap(*behaviour, remap);
    return *made;
}

SceneObject& Scene::Instantiate(const SceneObject& original, SceneObject* parent) {
    BuildBatch batch(*this); // Awake/OnEnable once the whole copy is made and remapped
    SceneObject& made = CopyWithRemap(original, parent, false);
    // Without a parent the copy takes the original's world pose, because the local values copied
    // so far were relative to the original's parent. A local (1, 0, 0) under an unrotated,
    // unscaled parent at (10, 0, 0) becomes (11, 0, 0).
    if (!parent) {
        const Transform& from = original.GetTransform();
        made._transform._localPosition = from.Position();
        made._transform._localRotation = from.Rotation();
        made._transform._localScale = from.LossyScale();
        made._transform.Moved();
    }
    return made;
}

SceneObject& Scene::Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                                SceneObject* parent) {
    // Holds Awake back until the pose below is set, so Awake sees the final position and rotation.
    BuildBatch batch(*this);
    SceneObject& made = CopyWithRemap(original, parent, false);
    made.GetTransform().SetPositionAndRotation(position, rotation);
    return made;
}

// Needs no batch, because OnAttached returns before any callback for behaviours of a template.
SceneObject& Scene::InstantiateTemplate(const SceneObject& original) { return CopyWithRemap(original, nullptr, true); }

// ---- lookups ----

SceneObject* Scene::ResolveSlot(uint32_t index, uint32_t generation) const {
    if (index >= _objects.size()) return nullptr;
    const ObjectSlot& slot = _objects[index];
    // A freed slot has a raised generation, so an old handle gets null even after the slot is used
    // again.
    return slot.generation == generation ? slot.object.get() : nullptr;
}

Behaviour* Scene::ResolveBehaviourSlot(uint32_t index, uint32_t generation) const {
    if (index >= _behaviourSlots.size()) return nullptr;
    const BehaviourSlot& slot = _behaviourSlots[index];
    return slot.generation == generation ? slot.behaviour : nullptr;
}

SceneObject* Scene::Resolve(const ObjectHandle& handle) const {
    // Slot numbers mean something only within their own scene, so a handle from another scene, or
    // an empty one, gives null.
    if (handle.GetScene() != this) return nullptr;
    return ResolveSlot(handle.Index(), handle.Generation());
}

std::vector<SceneObject*> Scene::RootObjects() const { return _roots; }

SceneObject* Scene::FindObject(std::string_view name, bool includeInactive) const {
    // A name with a slash is a path from a root: "A/B/C" looks for "B/C" below each root named
    // "A". Roots sharing a name are tried in turn until one has a match.
    const size_t slash = name.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view rootName = name.substr(0, slash);
        for (SceneObject* root : _roots)
            if (root->Name() == rootName)
                if (SceneObject* found = root->FindChild(name.substr(slash + 1)))
                    if (includeInactive || found->ActiveInHierarchy()) return found;
        return nullptr;
    }
    // A depth-first walk with its own stack. Roots and children are pushed in reverse so they come
    // off in hierarchy order, and the first match in that order wins. Skipping an inactive object
    // skips its whole subtree.
    std::vector<SceneObject*> stack(_roots.rbegin(), _roots.rend());
    while (!stack.empty()) {
        SceneObject* object = stack.back();
        stack.pop_back();
        if (!includeInactive && !object->ActiveInHierarchy()) continue;
        if (object->Name() == name) return object;
        for (auto it = object->_children.rbegin(); it != object->_children.rend(); ++it) stack.push_back(*it);
    }
    return nullptr;
}

int Scene::ObjectCount() const { return _liveObjects - _templateObjects; }
int Scene::TemplateObjectCount() const { return _templateObjects; }

// An id not in the map belongs to something already freed. A behaviour counts by its object's
// activity alone, so disabling just the behaviour doesn't pause its tasks.
TaskOwnerState Scene::OwnerState(TaskOwnerId owner) const {
    auto it = _owners.find(static_cast<int32_t>(owner));
    if (it == _owners.end()) return TaskOwnerState::Gone;
    const SceneObject& object = it->second.object ? *it->second.object : it->second.behaviour->Object();
    return object.ActiveInHierarchy() ? TaskOwnerState::Running : TaskOwnerState::Paused;
}

} // namespace Host
