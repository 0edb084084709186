// The publisher kit's record of remote game settings. String entries hold
// JSON text and are empty when nothing was delivered; the two flags are on
// when 1.
#pragma once

#include <cstdint>
#include <string>

namespace Host {

struct OmbrixGameConfig {
    std::string camera;
    std::string ads;
    std::string quests;
    int32_t ignoreCarAttack = 0;
    int32_t goToAttackTargetEnabled = 0;
    std::string police;
};

} // namespace Host
