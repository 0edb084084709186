/*
 * Keeps a bit matrix of holder and candidate pairs that is cheap to empty: Insert records what it
 * touches and Clear undoes just that. A nonzero word always has an entry in _set, which is what
 * lets Clear skip the rest.
 */
#include "characters/targets/ListedTargets.h"

namespace Kestrine {

void ListedTargets::Clear() {
    // Rows are handed out afresh in each walk, so a bit left here would show up under another
    // holder.
    for (const Word& word : _set) _rows[word.row][word.index] = 0;
    _set.clear();
    for (Host::Ecs::Entity holder : _holders) _rowOf[static_cast<size_t>(holder)] = 0;
    _holders.clear();
}

bool ListedTargets::Insert(Host::Ecs::Entity holder, Host::Ecs::Entity candidate) {
    const auto h = static_cast<size_t>(holder);
    if (h >= _rowOf.size()) _rowOf.resize(h + 1, 0);
    if (_rowOf[h] == 0) {
        _holders.push_back(holder);
        _rowOf[h] = static_cast<uint32_t>(_holders.size());
        if (_rows.size() < _holders.size()) _rows.emplace_back();
    }
    const uint32_t row = _rowOf[h] - 1;
    std::vector<uint64_t>& bits = _rows[row];
    const auto c = static_cast<size_t>(candidate);
    if (c / 64 >= bits.size()) bits.resize(c / 64 + 1, 0);
    uint64_t& word = bits[c / 64];
    // Candidate 130 lands in word 2 (130 / 64), bit 2 (130 % 64).
    const uint64_t bit = uint64_t{1} << (c % 64);
    if (word & bit) return false;
    if (word == 0) _set.push_back({row, static_cast<uint32_t>(c / 64)});
    word |= bit;
    return true;
}

void ListedTargets::Erase(Host::Ecs::Entity holder, Host::Ecs::Entity candidate) {
    const auto h = static_cast<size_t>(holder);
    if (h >= _rowOf.size() || _rowOf[h] == 0) return;
    std::vector<uint64_t>& bits = _rows[_rowOf[h] - 1];
    const auto c = static_cast<size_t>(candidate);
    // The word's entry in _set stays; if the word empties and is set again it is recorded twice,
    // and Clear merely zeroes it twice.
    if (c / 64 < bits.size()) bits[c / 64] &= ~(uint64_t{1} << (c % 64));
}

} // namespace Kestrine
