/*
 * Keeps a registry's list of live behaviours in hierarchy order. While the list is sorted, Add
 * finds the place of a newcomer by binary search; once objects have moved and it is marked
 * unsorted, Add appends and the next Entries() call sorts everything. Both use the same
 * comparison, which climbs parent links and then compares sibling indexes. Attach counts only
 * reserve storage.
 */
#include "host/scene/TrackedBehaviours.h"

#include "host/scene/SceneObject.h"

#include <algorithm>
#include <atomic>

namespace Host {

namespace Detail {
uint32_t NextTypeKey() {
    static std::atomic<uint32_t> next{0};
    return next++;
}
} // namespace Detail

namespace {

int ComponentIndex(const Behaviour& behaviour) {
    const auto& list = behaviour.Object().Behaviours();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == &behaviour) return static_cast<int>(i);
    // A behaviour absent from its object's list ranks after all those in it.
    return static_cast<int>(list.size());
}

int Depth(const SceneObject* object) {
    int depth = 0;
    for (object = object->Parent(); object; object = object->Parent()) ++depth;
    return depth;
}

// Depth-first order of two objects of one scene: the one met first walking
// the roots and then each object's children in order.
bool ObjectBefore(const SceneObject* a, const SceneObject* b) {
    int depthA = Depth(a), depthB = Depth(b);
    bool aIsAncestor = false, bIsAncestor = false;
    while (depthA > depthB) {
        a = a->Parent();
        --depthA;
        if (a == b) bIsAncestor = true;
    }
    while (depthB > depthA) {
        b = b->Parent();
        --depthB;
        if (a == b) aIsAncestor = true;
    }
    if (aIsAncestor) return true; // a parent comes before its children
    if (bIsAncestor) return false;
    // At equal depth, both climb until they share a parent. Two roots share a null parent, so
    // separate trees are ordered by root index.
    while (a->Parent() != b->Parent()) {
        a = a->Parent();
        b = b->Parent();
    }
    return a->HierarchyIndex() < b->HierarchyIndex();
}

bool BehaviourBefore(const Behaviour* a, const Behaviour* b) {
    if (&a->Object() == &b->Object()) return ComponentIndex(*a) < ComponentIndex(*b);
    return ObjectBefore(&a->Object(), &b->Object());
}

} // namespace

const std::vector<TrackedBehavioursBase::Entry>& TrackedBehavioursBase::Entries() const {
    if (_unsorted) {
        std::sort(_entries.begin(), _entries.end(),
                  [](const Entry& a, const Entry& b) { return BehaviourBefore(a.behaviour, b.behaviour); });
        _unsorted = false;
    }
    return _entries;
}

void TrackedBehavioursBase::Add(Behaviour& behaviour, void* typed) {
    ++_version;
    if (_unsorted) {
        _entries.push_back({&behaviour, typed});
        return;
    }
    // Binary search needs the existing entries in current hierarchy order, so a move must mark the
    // list unsorted before the next Add.
    auto at = std::upper_bound(_entries.begin(), _entries.end(), &behaviour,
                               [](const Behaviour* b, const Entry& e) { return BehaviourBefore(b, e.behaviour); });
    _entries.insert(at, {&behaviour, typed});
}

void TrackedBehavioursBase::Attached() {
    ++_attached;
    // At least doubling avoids a reallocation per attachment: with capacity 8, the ninth reserves
    // 16.
    if (_entries.capacity() < _attached) _entries.reserve(std::max(_attached, 2 * _entries.capacity()));
}

void TrackedBehavioursBase::Detached() {
    if (_attached > 0) --_attached;
}

void TrackedBehavioursBase::Remove(const Behaviour& behaviour) {
    // Searches by address, so it works on an unsorted list too; erasing keeps the order of the
    // rest.
    auto it = std::find_if(_entries.begin(), _entries.end(), [&](const Entry& e) { return e.behaviour == &behaviour; });
    if (it == _entries.end()) return;
    ++_version;
    _entries.erase(it);
}

} // namespace Host
