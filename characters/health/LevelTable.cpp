/*
 * At warns at most once about a level without an entry, then reads the table at a clamped index.
 */
#include "characters/health/LevelTable.h"

#include "host/log/Log.h"

#include <algorithm>

namespace Kestrine {

LevelMultipliers LevelTable::At(const PlayerConfig& config, int level) {
    const auto& table = config.levelDatas;
    const int count = static_cast<int>(table.size());
    if ((count == 0 || level < 0 || level >= count) && !_logged) {
        _logged = true;
        Host::Log::Warning(_reader + ": no level data for level " + std::to_string(level) + " (" +
                           std::to_string(count) + " levels); " +
                           (count == 0 ? "neutral multipliers apply" : "the nearest level applies"));
    }
    // Must come before the clamp, whose upper bound would be -1 for an empty table.
    if (count == 0) return {};
    // With 10 entries, level 12 reads index 9 and level -1 reads index 0.
    const LevelData& data = table[static_cast<size_t>(std::clamp(level, 0, count - 1))];
    return {data.npcHpMult, data.npcDamageMult, data.stunProbability};
}

} // namespace Kestrine
