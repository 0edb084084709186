// Writes the player's InputComp every frame from the "Move" action (zero
// while a LockMoveInputComp exists). With GameConfig.moveOnTouch a
// non-zero input is made unit length; in a car, y first becomes
// sign(y) * sqrt(1 - x^2) with x clamped to [-1, 1].
//
// The action set is GameConfig.inputActionAsset, read through the offered
// Host::Resources into the offered Host::InputModule; without either the
// module's built-in set (or no input at all) is used.
#pragma once

#include "characters/input/DynamicScreenStick.h"
#include "host/ecs/Systems.h"
#include "host/input/InputModule.h"
#include "host/math/Math.h"

namespace Kestrine {

struct GameConfig;

class ReadInputSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // The in-car and move-on-touch shaping of a raw value.
    static Host::Vector2 Shape(Host::Vector2 raw, bool moveOnTouch, bool inCar);

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _locks = nullptr;
    GameConfig* _gameConfig = nullptr;
    // Behaviours: held by handle, looked at each run.
    Host::ComponentHandle<Host::InputModule> _input;
    Host::ComponentHandle<DynamicScreenStick> _stick;
};

} // namespace Kestrine
