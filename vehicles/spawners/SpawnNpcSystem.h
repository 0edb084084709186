// Peoples the streets: spawner points near the player (not right beside
// him) make people by weighted pick while the count stays under the limit,
// people far away are removed, and stopped or stolen cars put their
// passengers out.
#pragma once

#include "host/content/ResourceRef.h"
#include "host/ecs/Systems.h"
#include "host/math/Math.h"
#include "host/scene/ObjectHandle.h"

#include <map>
#include <string>

namespace Host {
class IRandom;
class Resources;
} // namespace Host

namespace Kestrine {

struct GameConfig;
struct SpawnData;

class SpawnNpcSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr float kSpawnerSleep = 1.0f;

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // Where passenger i of a car at `position` facing `rotation` appears:
    // the left-front corner turned by i quarter turns.
    static Host::Vector3 PassengerPosition(const Host::Vector3& position, const Host::Quaternion& rotation, int i);

    int SpawnedCount() const { return _spawned; }
    int DespawnedCount() const { return _despawned; }

private:
    void Spawners(const Host::Vector3& player);
    void Despawn(const Host::Vector3& player);
    void Passengers();
    // The index picked by weight, or -1 when the weights sum to 0.
    int PickByWeight(const SpawnData& data);
    Host::ObjectHandle Template(const Host::TemplateRef& ref);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _wanted = nullptr;
    Host::Ecs::Filter* _people = nullptr;
    Host::Ecs::Filter* _spawners = nullptr;
    Host::Ecs::Filter* _despawnable = nullptr;
    Host::Ecs::Filter* _cars = nullptr;
    const GameConfig* _config = nullptr;
    Host::IRandom* _random = nullptr;
    Host::Resources* _resources = nullptr;
    std::map<std::string, Host::ObjectHandle, std::less<>> _templates;
    bool _warnedStars = false;
    bool _warnedWeights = false;
    bool _warnedPassengers = false;
    int _spawned = 0;
    int _despawned = 0;
};

} // namespace Kestrine
