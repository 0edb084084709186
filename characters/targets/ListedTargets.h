// Which candidates each holder's target list holds, kept for one contact
// walk: a constant-time duplicate check in place of searching the list on
// every contact (a holder with n contacts would otherwise cost n * n / 2).
// A row of bits per holder, by candidate entity; a walk clears only the
// words it set.
#pragma once

#include "host/ecs/Entity.h"

#include <cstdint>
#include <vector>

namespace Kestrine {

class ListedTargets {
public:
    // Forgets every pair; the rows are kept for the next walk.
    void Clear();
    // Marks the pair listed; false when it already was.
    bool Insert(Host::Ecs::Entity holder, Host::Ecs::Entity candidate);
    // Marks the pair not listed (a later Insert lists it again).
    void Erase(Host::Ecs::Entity holder, Host::Ecs::Entity candidate);

private:
    struct Word {
        uint32_t row, index;
    };

    std::vector<uint32_t> _rowOf;            // by holder entity: its row + 1 in this walk, 0 for none
    std::vector<Host::Ecs::Entity> _holders; // those given a row in this walk
    std::vector<std::vector<uint64_t>> _rows;
    std::vector<Word> _set; // words that were zero when a bit was set in them
};

} // namespace Kestrine
