/*
 * Answers whether a safe house is owned by a linear, exact-match search of saved keys.
 */
#include "core/data/PlayerSaveData.h"

#include <algorithm>

namespace Kestrine {

bool PlayerGameData::OwnsSafeHouse(const std::string& key) const {
    return ownedSafeHouses &&
           std::find(ownedSafeHouses->begin(), ownedSafeHouses->end(), key) != ownedSafeHouses->end();
}

} // namespace Kestrine
