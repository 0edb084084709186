// The player's own saved progress: level, experience, the last car left,
// owned safe houses and the state of resource reception points.
#pragma once

#include "core/data/HealthComp.h"
#include "core/data/PlayerDataBase.h"
#include "core/data/ResourceReceptionState.h"
#include "host/math/Math.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Kestrine {

struct CarSaveData {
    int prefabIndex = 0;
    Host::Vector3 position{0.0f};
    Host::Quaternion rotation = Host::IdentityQuaternion();
    HealthComp health;

    template <class V>
    void Fields(V& v) {
        v("prefabIndex", prefabIndex);
        v("position", position);
        v("rotation", rotation);
        v("health", health);
    }
};

struct ResourceReceptionPointState {
    int rewardAmount = 0;
    std::int64_t timeStart = 0; // a serialised platform date-time value
    ResourceReceptionState state = ResourceReceptionState::Normal;

    template <class V>
    void Fields(V& v) {
        v("rewardAmount", rewardAmount);
        v("timeStart", timeStart);
        v("state", state);
    }
};

// The data object of PlayerSaveData (PlayerSaveData::GameData).
struct PlayerGameData {
    std::optional<CarSaveData> lastCar;
    int level = 0; // counted from 0; shown and compared as level + 1
    int exp = 0;
    std::optional<std::vector<std::string>> ownedSafeHouses; // absent owns none
    std::map<std::string, ResourceReceptionPointState> ResourceReceptionPointStates;

    bool OwnsSafeHouse(const std::string& key) const;

    template <class V>
    void Fields(V& v) {
        v("lastCar", lastCar);
        v("level", level);
        v("exp", exp);
        v("ownedSafeHouses", ownedSafeHouses);
        v("ResourceReceptionPointStates", ResourceReceptionPointStates);
    }
};

class PlayerSaveData : public PlayerDataBase<PlayerGameData> {
public:
    using GameData = PlayerGameData;
    std::string_view ClassName() const override { return "PlayerSaveData"; }
};

} // namespace Kestrine
