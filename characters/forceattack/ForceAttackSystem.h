// A short tap on a character or car makes it the player's forced target;
// tapping it again releases it.
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"
#include "host/physics/PhysicsTypes.h"

#include <array>
#include <cstdint>

namespace Host {
class Camera;
class InputModule;
struct OmbrixGameConfig;
class PhysicsScene;
class Time;
} // namespace Host

namespace Kestrine {

struct GameConfig;
class PlayerService;

class ForceAttackSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    static constexpr int kMaxHits = 10;
    static constexpr double kTapTime = 0.2; // seconds of game time between down and up

    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    int TapCount() const { return _taps; }

private:
    bool Blocked();
    void Tap(Host::Vector2 screen);
    bool FindTarget(Host::Vector2 screen, Host::Ecs::Entity& target);
    void Release(Host::Ecs::Entity e);

    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _blocks = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _forced = nullptr;
    Host::Time* _time = nullptr;
    Host::InputModule* _input = nullptr;
    Host::Camera* _camera = nullptr;
    Host::PhysicsScene* _physics = nullptr;
    Host::OmbrixGameConfig* _remote = nullptr;
    const GameConfig* _config = nullptr;
    PlayerService* _playerService = nullptr;
    uint32_t _mask = 0;
    std::array<Host::RaycastHit, kMaxHits> _hits{};
    bool _pressed = false;
    double _pressedAt = 0;
    int _taps = 0;
};

} // namespace Kestrine
