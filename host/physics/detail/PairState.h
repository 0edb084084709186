// Private to host/physics: one touching pair of colliders as a step left it,
// kept to tell the next step's enters, stays and exits.
#pragma once

#include "host/physics/PhysicsTypes.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Host {

struct PairState {
    bool trigger = false;
    ColliderId lo = kNoId, hi = kNoId;
    std::vector<ContactPoint> contactsLo; // normals towards lo
    Vector3 impulseLo{0.0f};
};

using PairKey = std::pair<ColliderId, ColliderId>; // lower id first

// The touching pairs of one step, sorted by (lo, hi). The states past Size()
// are spares kept with their contact storage, so that a step in which the
// same pairs touch allocates nothing.
class PairList {
public:
    // Spares made up front, so pairs that come and go in a small world find
    // their storage ready.
    static constexpr size_t kReservedPairs = 256; // the demo city with its street life touches about a hundred
    PairList() {
        _states.resize(kReservedPairs);
        for (PairState& s : _states) s.contactsLo.reserve(kReservedContacts);
    }

    size_t Size() const { return _count; }
    PairState* begin() { return _states.data(); }
    PairState* end() { return _states.data() + _count; }
    const PairState* begin() const { return _states.data(); }
    const PairState* end() const { return _states.data() + _count; }
    static constexpr size_t kReservedContacts = 4;
    void Clear() { _count = 0; }
    // A cleared state at the end.
    PairState& Push() {
        // Spares grow by doubling, each holding a manifold's four points, so a
        // busier moment allocates once rather than pair by pair.
        if (_count == _states.size()) {
            _states.resize(_states.size() * 2);
            for (size_t i = _count; i < _states.size(); ++i) _states[i].contactsLo.reserve(kReservedContacts);
        }
        PairState& s = _states[_count++];
        s.trigger = false;
        s.contactsLo.clear();
        s.impulseLo = Vector3(0.0f);
        return s;
    }
    template <class F>
    void EraseIf(F&& drop) {
        size_t kept = 0;
        for (size_t i = 0; i < _count; ++i)
            if (!drop(_states[i])) {
                if (kept != i) std::swap(_states[kept], _states[i]);
                ++kept;
            }
        _count = kept;
    }
    void Swap(PairList& other) {
        _states.swap(other._states);
        std::swap(_count, other._count);
    }

private:
    std::vector<PairState> _states;
    size_t _count = 0;
};

// One touching contact point of a step, before the points are grouped by pair.
struct PairContact {
    PairKey key;
    uint32_t order = 0; // keeps the points of a pair in the order found
    bool trigger = false;
    ContactPoint point;
    Vector3 impulse{0.0f};
};

} // namespace Host
