/*
 * Keeps level lookups inside the table: one function gives an empty table a default entry, the
 * other clamps the index.
 */
#include "core/config/PlayerConfig.h"

#include "host/log/Log.h"

#include <algorithm>

namespace Kestrine {

void PlayerConfig::ValidateLevels() {
    if (!levelDatas.empty()) return;
    Host::Log::Error("PlayerConfig: the level table is empty; one default level applies");
    levelDatas.emplace_back();
}

const LevelData& PlayerConfig::LevelDataAt(int level) const {
    // Static, so the returned reference stays valid after the call.
    static const LevelData fallback{};
    if (levelDatas.empty()) return fallback;
    const int last = static_cast<int>(levelDatas.size()) - 1;
    // With 5 entries last is 4, so level 7 reads entry 4 and level -1 reads entry 0.
    return levelDatas[static_cast<size_t>(std::clamp(level, 0, last))];
}

} // namespace Kestrine
