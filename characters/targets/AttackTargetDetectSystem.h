// Lists each active gun holder's candidate targets from the contacts of its
// detection sphere; drops the player's candidates that went off screen or
// out of range; shows bars and possible-target marks; holds a holder with a
// chosen target still.
#pragma once

#include "host/ecs/Systems.h"

#include <vector>

namespace Host {
class Camera;
class Time;
struct OmbrixGameConfig;
} // namespace Host

namespace Kestrine {

struct GameConfig;

class AttackTargetDetectSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

private:
    bool OnScreen(Host::Ecs::Entity e) const;
    void Examine(Host::Ecs::Entity holder, Host::Ecs::Entity candidate);
    void Drop(Host::Ecs::Entity holder, Host::Ecs::Entity candidate, bool hideBar);
    void BlockMovement();

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _holders = nullptr;
    Host::Ecs::Filter* _stays = nullptr;
    Host::Ecs::Filter* _listed = nullptr;
    Host::Ecs::Filter* _blocks = nullptr;
    const GameConfig* _config = nullptr;
    const Host::OmbrixGameConfig* _remote = nullptr;
    Host::Camera* _camera = nullptr;
    Host::Time* _time = nullptr;
    std::vector<Host::Ecs::Entity> _examining; // holders that examine contacts this frame, by entity
};

} // namespace Kestrine
