// Remaps references when a hierarchy is copied: every ObjectHandle or
// ComponentHandle field that points into the original now points at the
// matching part of the copy; references elsewhere stay as they are.
// Walks designer fields (Fields.h), including arrays, optionals and nested
// records.
#pragma once

#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <array>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Host {

// Collects pairs of original and copy while a hierarchy is being copied, then rewrites the handles
// in the copy's fields. All pairs must be added before the fields are visited, since a field may
// point at a part that is copied later. Visit unwraps containers and nested records until it
// reaches a handle, which Map then looks up.
class ReferenceRemap {
public:
    void AddObject(ObjectHandle from, ObjectHandle to) { _objects[Key(from)] = to; }
    void AddBehaviour(const ComponentHandle<Behaviour>& from, const ComponentHandle<Behaviour>& to) {
        _behaviours[Key(from)] = to;
    }

    // A handle with no recorded pair comes back unchanged, which keeps references to objects
    // outside the copied hierarchy.
    ObjectHandle Map(const ObjectHandle& handle) const {
        auto it = _objects.find(Key(handle));
        return it == _objects.end() ? handle : it->second;
    }
    template <class T>
    ComponentHandle<T> Map(const ComponentHandle<T>& handle) const {
        auto it = _behaviours.find(Key(handle));
        if (it == _behaviours.end()) return handle;
        // The pairs are stored as handles to Behaviour, so the result is rebuilt with the field's
        // own type T from the same scene, index and generation.
        return ComponentHandle<T>(it->second.GetScene(), it->second.Index(), it->second.Generation());
    }

    // The field visitor.
    template <class T>
    void operator()(std::string_view, T& value) const {
        Visit(value);
    }

    template <class T>
    void Visit(T& value) const {
        if constexpr (std::is_same_v<T, ObjectHandle> || IsComponentHandle<T>::value)
            value = Map(value);
        else if constexpr (IsVector<T>::value) {
            for (auto& item : value) Visit(item);
        } else if constexpr (IsStdArray<T>::value) {
            for (auto& item : value) Visit(item);
        } else if constexpr (IsOptional<T>::value) {
            // An empty optional holds nothing to remap and stays empty.
            if (value) Visit(*value);
        } else if constexpr (HasFieldsFor<T, const ReferenceRemap>)
            value.Fields(*this);
    }

private:
    template <class T>
    struct IsComponentHandle : std::false_type {};
    template <class T>
    struct IsComponentHandle<ComponentHandle<T>> : std::true_type {};
    template <class T>
    struct IsVector : std::false_type {};
    template <class T, class A>
    struct IsVector<std::vector<T, A>> : std::true_type {};
    template <class T>
    struct IsStdArray : std::false_type {};
    template <class T, size_t N>
    struct IsStdArray<std::array<T, N>> : std::true_type {};
    template <class T>
    struct IsOptional : std::false_type {};
    template <class T>
    struct IsOptional<std::optional<T>> : std::true_type {};

    template <class H>
    static uint64_t Key(const H& handle) {
        // Index in the upper 32 bits, generation in the lower: index 3 with generation 2 gives 3 *
        // 2^32 + 2 = 12884901890. Two generations of one slot thus get different keys.
        return (uint64_t(handle.Index()) << 32) | handle.Generation();
    }

    std::unordered_map<uint64_t, ObjectHandle> _objects;
    std::unordered_map<uint64_t, ComponentHandle<Behaviour>> _behaviours;
};

} // namespace Host
