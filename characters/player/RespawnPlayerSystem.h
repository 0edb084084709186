// Serves player spawn requests: waits out the delay, replaces the current
// player entity by a new one at the place the request's type calls for,
// hands followers over and raises CreatePlayerEvent. At most one request
// is served a frame; another that falls due waits for the next frame.
//
// A request that no spawn point covers (or whose player template cannot be
// had) is kept and logged once, naming its mask; the current player stays.
// The player template is GameConfig.playerPrefab, loaded through the
// offered Host::Resources.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"
#include "host/scene/ObjectHandle.h"

#include <set>

namespace Host {
class Resources;
class Time;
} // namespace Host

namespace Kestrine {

class EventBus;
struct GameConfig;

class RespawnPlayerSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    void SpawnPlayer(const Host::Vector3& position, const Host::Quaternion& rotation);
    void CleanTarget(Host::Ecs::Entity target, Host::Ecs::Entity holder);

private:
    Host::ObjectHandle PlayerTemplate();
    bool FindSpawnPoint(uint8_t type, Host::Vector3& position, Host::Quaternion& rotation);
    void ReplacePlayer(Host::Ecs::Entity player);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _requests = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _followers = nullptr;
    Host::Ecs::Filter* _handedOver = nullptr;
    Host::Ecs::Filter* _spawnPoints = nullptr;
    Host::Ecs::Filter* _attackables = nullptr;
    GameConfig* _gameConfig = nullptr;
    EventBus* _eventBus = nullptr;
    Host::Time* _time = nullptr;
    Host::Resources* _resources = nullptr;
    Host::ObjectHandle _template;
    std::set<std::pair<int32_t, int32_t>> _reported; // requests already logged as waiting
};

} // namespace Kestrine
