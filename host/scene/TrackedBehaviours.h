// The behaviours of one type (or derived from it) that are enabled and
// active in the hierarchy, from their OnEnable to their OnDisable, in
// hierarchy order (depth-first in child order, an object's behaviours in
// component order). The scene keeps one registry per type asked for
// (Scene::Tracked<T>), so a facility that visits every renderer or camera
// each frame reads its list instead of walking the scene.
//
// The type test is made once per behaviour type; the list is re-sorted
// lazily after objects move in the hierarchy. Callbacks may enable or
// disable behaviours: copy the list (CopyTo) before calling into them.
#pragma once

#include "host/scene/Behaviour.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace Host {

namespace Detail {
uint32_t NextTypeKey();
} // namespace Detail

// A small dense number per C++ type asked about, for the scene's tables.
template <class T>
uint32_t TypeKey() {
    static const uint32_t key = Detail::NextTypeKey();
    return key;
}

class TrackedBehavioursBase {
public:
    virtual ~TrackedBehavioursBase() = default;
    TrackedBehavioursBase(const TrackedBehavioursBase&) = delete;
    TrackedBehavioursBase& operator=(const TrackedBehavioursBase&) = delete;

    size_t Size() const { return _entries.size(); }
    bool Empty() const { return _entries.empty(); }
    // Changes whenever a behaviour joins or leaves.
    uint64_t Version() const { return _version; }

protected:
    struct Entry {
        Behaviour* behaviour;
        void* typed; // the same object as the registry's type
    };
    TrackedBehavioursBase() = default;
    const std::vector<Entry>& Entries() const;

private:
    friend class Scene;
    // Null when the behaviour is not of the registry's type.
    virtual void* Cast(Behaviour& behaviour) const = 0;
    void Add(Behaviour& behaviour, void* typed);
    void Remove(const Behaviour& behaviour);
    void MarkUnsorted() { _unsorted = true; }

    // Keeps room for every behaviour of the type attached to a live object,
    // enabled or not: switching objects on never grows the list.
    void Attached();
    void Detached();

    mutable std::vector<Entry> _entries;
    size_t _attached = 0;
    mutable bool _unsorted = false;
    uint64_t _version = 0;
};

template <class T>
class TrackedBehaviours : public TrackedBehavioursBase {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;
        Iterator() = default;
        explicit Iterator(const Entry* at) : _at(at) {}
        T* operator*() const { return static_cast<T*>(_at->typed); }
        Iterator& operator++() {
            ++_at;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++_at;
            return was;
        }
        bool operator==(const Iterator&) const = default;

    private:
        const Entry* _at = nullptr;
    };

    Iterator begin() const { return Iterator(Entries().data()); }
    Iterator end() const { return Iterator(Entries().data() + Entries().size()); }
    T* First() const { return Empty() ? nullptr : *begin(); }
    // Replaces `into`'s contents (its storage is reused).
    void CopyTo(std::vector<T*>& into) const {
        into.clear();
        for (T* item : *this) into.push_back(item);
    }

private:
    void* Cast(Behaviour& behaviour) const override { return dynamic_cast<T*>(&behaviour); }
};

} // namespace Host
