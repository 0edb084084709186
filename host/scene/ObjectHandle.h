// Generation-checked references to scene objects and behaviours. Keep these
// across frames; a plain pointer lives at most for one call. A handle goes
// dead when its object is destroyed (at the end of the frame the destroy was
// asked in); Get() then returns nullptr and IsDestroyed() is true. An empty
// (default-made) handle is not set and also resolves to nullptr.
// A handle must not outlive the Scene it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <typeinfo>

namespace Host {

class Scene;
class SceneObject;
class Behaviour;

namespace Detail {
SceneObject* ResolveObject(const Scene* scene, uint32_t index, uint32_t generation);
Behaviour* ResolveBehaviour(const Scene* scene, uint32_t index, uint32_t generation);

// A handle is nearly always asked for the behaviour's own type: that is one
// type comparison, where the cast would search the class tree.
template <class T, class B>
T* CastBehaviour(B* behaviour) {
    if (typeid(*behaviour) == typeid(T)) return static_cast<T*>(behaviour);
    return dynamic_cast<T*>(behaviour);
}
} // namespace Detail

class ObjectHandle {
public:
    ObjectHandle() = default;
    ObjectHandle(Scene* scene, uint32_t index, uint32_t generation)
        : _scene(scene), _index(index), _generation(generation) {}

    SceneObject* Get() const { return _scene ? Detail::ResolveObject(_scene, _index, _generation) : nullptr; }
    // Throws std::logic_error on a dead or empty handle.
    SceneObject& operator*() const;
    SceneObject* operator->() const { return &**this; }

    bool IsSet() const { return _scene != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    // Set once and gone since; false for an empty handle.
    bool IsDestroyed() const { return IsSet() && !IsAlive(); }
    explicit operator bool() const { return IsAlive(); }

    bool operator==(const ObjectHandle&) const = default;
    Scene* GetScene() const { return _scene; }
    uint32_t Index() const { return _index; }
    uint32_t Generation() const { return _generation; }

private:
    Scene* _scene = nullptr;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

// T is Behaviour or a type derived from it.
template <class T>
class ComponentHandle {
public:
    ComponentHandle() = default;
    ComponentHandle(Scene* scene, uint32_t index, uint32_t generation)
        : _scene(scene), _index(index), _generation(generation) {}
    // A handle to a derived type converts to a handle to its base.
    template <class U>
    requires(std::is_base_of_v<T, U> && !std::is_same_v<T, U>) ComponentHandle(const ComponentHandle<U>& other)
        : _scene(other.GetScene()), _index(other.Index()), _generation(other.Generation()) {}

    T* Get() const {
        if (!_scene) return nullptr;
        Behaviour* behaviour = Detail::ResolveBehaviour(_scene, _index, _generation);
        if constexpr (std::is_same_v<T, Behaviour>)
            return behaviour;
        else
            return behaviour ? Detail::CastBehaviour<T>(behaviour) : nullptr;
    }
    T& operator*() const;
    T* operator->() const { return &**this; }

    bool IsSet() const { return _scene != nullptr; }
    bool IsAlive() const { return Get() != nullptr; }
    bool IsDestroyed() const { return IsSet() && !IsAlive(); }
    explicit operator bool() const { return IsAlive(); }

    template <class U>
    bool operator==(const ComponentHandle<U>& other) const {
        return _scene == other.GetScene() && _index == other.Index() && _generation == other.Generation();
    }
    Scene* GetScene() const { return _scene; }
    uint32_t Index() const { return _index; }
    uint32_t Generation() const { return _generation; }

private:
    Scene* _scene = nullptr;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

namespace Detail {
[[noreturn]] void ThrowDeadHandle(const char* what);
} // namespace Detail

inline SceneObject& ObjectHandle::operator*() const {
    SceneObject* object = Get();
    if (!object) Detail::ThrowDeadHandle("ObjectHandle");
    return *object;
}

template <class T>
T& ComponentHandle<T>::operator*() const {
    T* behaviour = Get();
    if (!behaviour) Detail::ThrowDeadHandle("ComponentHandle");
    return *behaviour;
}

} // namespace Host

template <>
struct std::hash<Host::ObjectHandle> {
    size_t operator()(const Host::ObjectHandle& h) const noexcept {
        return std::hash<uint64_t>()((uint64_t(h.Index()) << 32) | h.Generation()) ^
               std::hash<const void*>()(h.GetScene());
    }
};
