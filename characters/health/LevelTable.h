// Reads the player level's multipliers from PlayerConfig.levelDatas. A
// saved level past the table reads its last entry and is logged once per
// reader; an empty table gives the neutral values (health and damage as
// authored, no stun).
#pragma once

#include "core/config/PlayerConfig.h"

#include <string>

namespace Kestrine {

struct LevelMultipliers {
    float npcHpMult = 1;
    float npcDamageMult = 1;
    float stunProbability = 0;
};

class LevelTable {
public:
    explicit LevelTable(std::string reader) : _reader(std::move(reader)) {}
    LevelMultipliers At(const PlayerConfig& config, int level);

private:
    std::string _reader;
    bool _logged = false;
};

} // namespace Kestrine
