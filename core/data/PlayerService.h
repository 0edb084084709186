// The run-time state of the player that systems and windows share. Only the
// saved record persists; every other field starts afresh on each launch.
#pragma once

#include "core/data/ItemType.h"
#include "core/data/PlayerSaveData.h"
#include "host/scene/ObjectHandle.h"

#include <deque>
#include <map>

namespace Kestrine {

struct GunConfig;
class FollowerLine;

struct GunData {
    int inClip = 0;
    int inAmmo = 0;
};

class PlayerService {
public:
    explicit PlayerService(Kestrine::PlayerSaveData& playerSaveData) : PlayerSaveData(playerSaveData) {}

    std::deque<int> LastCars;                     // only the car left last remains
    std::map<const GunConfig*, GunData> GunDatas; // live ammunition by weapon
    Kestrine::PlayerSaveData& PlayerSaveData;
    ItemType selectedSupply = ItemType::Money;
    bool hasSelectedSupply = false;
    float baseTimeScale = 1.0f;
    float playerSpeedMult = 1.0f;
    float playerWeaponSpeedMult = 1.0f;
    bool targetHuman = false;
    Host::ComponentHandle<FollowerLine> followerLine; // made on first need

    // The level as the player sees it and as restrictions compare it.
    int ShownLevel() const { return PlayerSaveData.Data().level + 1; }
};

} // namespace Kestrine
