// A scene object: a name, a transform, a place in the hierarchy, active
// flags, a layer and a tag, and its behaviours in component order.
//
// - Children keep a stable order: the order they were added or parented.
// - ActiveInHierarchy() is ActiveSelf() of the object and all its parents;
//   objects under a template root are never active in the hierarchy.
// - Layers are indexes 0..31; their names (and which collide) live in
//   Host::PhysicsLayers.
// - InstanceId() is unique within a run and never reused.
// - "In children" queries include the object itself and search depth-first
//   in child order; "in parent" queries start at the object and walk up.
//   Without includeInactive they skip objects inactive in the hierarchy
//   (behaviours are found whether enabled or not).
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ReferenceRemap.h"
#include "host/scene/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

class SceneObject {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    int32_t InstanceId() const { return _instanceId; }
    ObjectHandle Handle() const;
    Scene& GetScene() const { return *_scene; }
    Transform& GetTransform() { return _transform; }
    const Transform& GetTransform() const { return _transform; }

    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const;
    // Runs Awake/OnEnable or OnDisable on this object and its children as
    // their ActiveInHierarchy changes.
    void SetActive(bool active);

    int Layer() const { return _layer; }
    // Throws std::out_of_range outside 0..31.
    void SetLayer(int layer);
    // A new object's tag is "" (no tag).
    const std::string& Tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    bool IsTemplate() const;
    bool IsPendingDestroy() const { return _pendingDestroy; }

    // Hierarchy.
    SceneObject* Parent() const { return _parent; }
    SceneObject* Root();
    int ChildCount() const { return static_cast<int>(_children.size()); }
    SceneObject* Child(int index) const;
    const std::vector<SceneObject*>& Children() const { return _children; }
    int SiblingIndex() const;
    // Place among its siblings, or among the scene's roots for a root.
    uint32_t HierarchyIndex() const { return _hierarchyIndex; }
    // nullptr for the scene root. With worldPositionStays the world pose is
    // kept (local values recomputed); without, the local values are kept.
    // Throws std::invalid_argument when the parent is this object or below
    // it, or in another scene.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    // "Wheels/FrontLeft": a child by name, then its child, and so on.
    SceneObject* FindChild(std::string_view path) const;
    // Path from the root, "City/Block 1/Lamp".
    std::string Path() const;
    bool IsChildOf(const SceneObject& ancestor) const; // true for itself

    // Behaviours. Adding runs Awake/OnEnable at once when the object is
    // active in the hierarchy (and not part of a scene or copy being built).
    template <class T, class... Args>
    T& AddBehaviour(Args&&... args);
    Behaviour& AddBehaviour(const BehaviourType& type);
    template <class T>
    T& GetOrAddBehaviour();

    template <class T>
    T* GetBehaviour() const;
    template <class T>
    ComponentHandle<T> GetHandle() const; // empty when there is none
    // All of type T (or derived), disabled included, in component order.
    template <class T>
    std::vector<T*> GetBehaviours() const;
    template <class T>
    T* GetBehaviourInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetBehavioursInChildren(bool includeInactive = false) const;
    // The first of type T in this object or below for which test is true;
    // walks without building a list, for checks made every frame.
    template <class T, class F>
    T* FindBehaviourInChildren(bool includeInactive, F&& test) const;
    template <class T>
    T* GetBehaviourInParent(bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return _behaviours; }
    int BehaviourCount() const { return static_cast<int>(_behaviours.size()); }
    // Changes whenever a behaviour is added to this object or taken off it,
    // so a lookup among its behaviours can be kept until then.
    uint64_t BehavioursVersion() const { return _behavioursVersion; }

    // Calls OnMessage(name, argument) on each enabled behaviour; true when
    // one of them handled it.
    bool SendMessage(std::string_view name, const std::any& argument = {});

private:
    friend class Scene;
    friend class Transform;
    SceneObject(Scene& scene, std::string name);

    Behaviour& Attach(std::unique_ptr<Behaviour> behaviour, const BehaviourType& type);
    template <class T, class F>
    static bool WalkChildren(const SceneObject& object, bool includeInactive, F&& visit);
    template <class T, class F>
    static bool WalkBelow(const SceneObject& object, bool includeInactive, F& visit);

    Scene* _scene;
    std::string _name;
    std::string _tag; // "" until tagged
    Transform _transform{*this};
    SceneObject* _parent = nullptr;
    std::vector<SceneObject*> _children;
    std::vector<std::unique_ptr<Behaviour>> _behaviours;
    int32_t _instanceId = 0;
    uint32_t _slot = 0;
    uint32_t _generation = 0;
    uint64_t _sequence = 0;
    uint64_t _behavioursVersion = 0;
    uint32_t _hierarchyIndex = 0;
    int _layer = 0;
    bool _activeSelf = true;
    bool _template = false; // the root of a template
    bool _pendingDestroy = false;
    bool _destroyQueued = false; // in the scene's pending list
};

// ---- templates ----

template <class T>
const BehaviourType& BehaviourType::Of() {
    static_assert(std::is_base_of_v<Behaviour, T>, "behaviours derive from Host::Behaviour");
    static const BehaviourType info = [] {
        BehaviourType t;
        t.type = typeid(T);
        t.name = Detail::ShortTypeName(typeid(T));
        if constexpr (HasExecutionOrder<T>) t.executionOrder = T::kExecutionOrder;
        // &T::Update names Behaviour's own unless T or a base between overrides it.
        using Callback = void (Behaviour::*)();
        t.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), Callback>;
        t.hasUpdate = !std::is_same_v<decltype(&T::Update), Callback>;
        t.hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), Callback>;
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create = []() -> std::unique_ptr<Behaviour> { return std::make_unique<T>(); };
        if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
            t.clone = [](const Behaviour& b) -> std::unique_ptr<Behaviour> {
                return std::make_unique<T>(static_cast<const T&>(b));
            };
        if constexpr (HasFieldsFor<T, const ReferenceRemap>)
            t.remap = [](Behaviour& b, const ReferenceRemap& remap) { static_cast<T&>(b).Fields(remap); };
        return t;
    }();
    return info;
}

template <class T, class... Args>
T& SceneObject::AddBehaviour(Args&&... args) {
    auto behaviour = std::make_unique<T>(std::forward<Args>(args)...);
    return static_cast<T&>(Attach(std::move(behaviour), BehaviourType::Of<T>()));
}

template <class T>
T& SceneObject::GetOrAddBehaviour() {
    if (T* found = GetBehaviour<T>()) return *found;
    return AddBehaviour<T>();
}

template <class T>
T* SceneObject::GetBehaviour() const {
    for (const auto& behaviour : _behaviours)
        if (auto* typed = dynamic_cast<T*>(behaviour.get())) return typed;
    return nullptr;
}

template <class T>
ComponentHandle<T> SceneObject::GetHandle() const {
    T* found = GetBehaviour<T>();
    if (!found) return {};
    ComponentHandle<Behaviour> handle = found->Handle();
    return ComponentHandle<T>(handle.GetScene(), handle.Index(), handle.Generation());
}

template <class T>
std::vector<T*> SceneObject::GetBehaviours() const {
    std::vector<T*> found;
    for (const auto& behaviour : _behaviours)
        if (auto* typed = dynamic_cast<T*>(behaviour.get())) found.push_back(typed);
    return found;
}

template <class T, class F>
bool SceneObject::WalkChildren(const SceneObject& object, bool includeInactive, F&& visit) {
    if (!includeInactive && !object.ActiveInHierarchy()) return true;
    return WalkBelow<T>(object, includeInactive, visit);
}

// Below an object active in the hierarchy, a child is active in it when it
// is active itself: the walk looks up the chain once, not once per object.
template <class T, class F>
bool SceneObject::WalkBelow(const SceneObject& object, bool includeInactive, F& visit) {
    for (const auto& behaviour : object._behaviours)
        if (auto* typed = dynamic_cast<T*>(behaviour.get()))
            if (!visit(typed)) return false;
    for (SceneObject* child : object._children) {
        if (!includeInactive && (!child->_activeSelf || child->_template)) continue;
        if (!WalkBelow<T>(*child, includeInactive, visit)) return false;
    }
    return true;
}

template <class T>
T* SceneObject::GetBehaviourInChildren(bool includeInactive) const {
    T* result = nullptr;
    WalkChildren<T>(*this, includeInactive, [&](T* found) {
        result = found;
        return false;
    });
    return result;
}

template <class T>
std::vector<T*> SceneObject::GetBehavioursInChildren(bool includeInactive) const {
    std::vector<T*> result;
    WalkChildren<T>(*this, includeInactive, [&](T* found) {
        result.push_back(found);
        return true;
    });
    return result;
}

template <class T, class F>
T* SceneObject::FindBehaviourInChildren(bool includeInactive, F&& test) const {
    T* result = nullptr;
    WalkChildren<T>(*this, includeInactive, [&](T* found) {
        if (!test(*found)) return true;
        result = found;
        return false;
    });
    return result;
}

template <class T>
T* SceneObject::GetBehaviourInParent(bool includeInactive) const {
    for (const SceneObject* object = this; object; object = object->_parent) {
        if (!includeInactive && !object->ActiveInHierarchy()) continue;
        if (T* found = object->GetBehaviour<T>()) return found;
    }
    return nullptr;
}

} // namespace Host
