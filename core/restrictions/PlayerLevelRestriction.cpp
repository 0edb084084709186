/*
 * Compares the level the player sees with a definition's inclusive bounds, reading it anew for
 * each judgement.
 */
#include "core/restrictions/PlayerLevelRestriction.h"

#include "core/data/PlayerService.h"

namespace Kestrine {

bool PlayerLevelRestriction::Processor::IsPasses(const PlayerLevelRestriction& restriction) const {
    return _playerService.ShownLevel() >= restriction.level;
}

bool PlayerLevelRangeRestriction::Processor::IsPasses(const PlayerLevelRangeRestriction& restriction) const {
    const int level = _playerService.ShownLevel();
    if (level < restriction.minLevel) return false;
    // With maxLevel 10, level 10 passes and 11 fails; with maxLevel 0, both pass.
    return restriction.maxLevel <= 0 || level <= restriction.maxLevel;
}

} // namespace Kestrine
