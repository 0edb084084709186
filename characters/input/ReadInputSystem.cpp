/*
 * Samples the move action once per frame and gives the value to each living player. Init finds the
 * stick and the input module, may replace the module's action set and then enables "Move"; Run
 * shapes the sample per player and stores it. While a lock exists, Run skips the sampling and
 * stores zeros. An empty module handle also ends in a zero vector, so no old input lingers.
 */
#include "characters/input/ReadInputSystem.h"

#include "characters/input/DynamicScreenStick.h"
#include "characters/input/InputComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/config/GameConfig.h"
#include "core/runner/ServiceLocator.h"
#include "host/content/Resources.h"
#include "host/input/InputModule.h"
#include "host/log/Log.h"

#include <cmath>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void ReadInputSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _players = &systems.GetFilter<Inc<PlayerComp>, Exc<DeadComp>>();
    _locks = &systems.GetFilter<Inc<LockMoveInputComp>>();
    _gameConfig = &systems.Get<GameConfig>();
    DynamicScreenStick* stick = nullptr;
    if (ServiceLocator::TryGet(stick) && stick) _stick = stick->Object().GetHandle<DynamicScreenStick>();
    Host::InputModule* input = systems.TryGet<Host::InputModule>();
    if (!input) return;
    _input = input->Object().GetHandle<Host::InputModule>();
    const std::string& path = _gameConfig->inputActionAsset.path;
    if (auto* resources = systems.TryGet<Host::Resources>(); resources && !path.empty()) {
        // The configured path may come with or without its extension: "a/b" and "a/b.json" both
        // read "a/b.json".
        const std::string file = path.ends_with(".json") ? path : path + ".json";
        Host::InputActionAsset asset;
        std::string error;
        if (auto text = resources->ReadFile(file); !text)
            Host::Log::Error("ReadInputSystem: no input actions at " + file + "; the built-in set applies");
        else if (!Host::InputActionAsset::FromJson(*text, asset, error))
            Host::Log::Error("ReadInputSystem: " + file + ": " + error + "; the built-in set applies");
        else
            input->SetActions(std::move(asset));
    }
    // Looked up only after SetActions, so that the action enabled belongs to the set Run will
    // read.
    if (Host::InputAction* move = input->Actions().FindAction("Move"))
        move->Enable();
    else
        Host::Log::Warning("ReadInputSystem: no \"Move\" action; the player gets no move input");
}

// Without moveOnTouch the raw value passes unchanged, and so does one near zero, which has no
// direction to stretch to unit length.
Host::Vector2 ReadInputSystem::Shape(Host::Vector2 raw, bool moveOnTouch, bool inCar) {
    if (glm::dot(raw, raw) < 9.99999944e-11f || !moveOnTouch) return raw;
    if (inCar) {
        // A Locked stick may send |x| > 1; the root of a negative is no value.
        const float x = Host::Clamp(raw.x, -1.0f, 1.0f);
        // Puts the stick on the unit circle by its x alone: (0.6, 0.2) becomes (0.6, 0.8), and
        // (0.6, -0.2) becomes (0.6, -0.8). A y of exactly 0 counts as forward.
        raw.y = (raw.y >= 0.0f ? 1.0f : -1.0f) * std::sqrt(1.0f - x * x);
    }
    const float length = glm::length(raw);
    return length > 0.00001f ? raw / length : Host::Vector2(0.0f);
}

void ReadInputSystem::Run(Host::Ecs::Systems& systems) {
    auto& inputs = _world->GetPool<InputComp>();
    // Adds the component on first use. The players' filter does not depend on InputComp, so adding
    // it inside the loops leaves their membership alone.
    auto write = [&](Entity player) -> InputComp& {
        return inputs.Has(player) ? inputs.Get(player) : inputs.Add(player);
    };
    if (_locks->GetEntitiesCount() > 0) {
        // The whole component is reset, so HasTouch also reads false during a lock.
        for (Entity player : *_players) write(player) = InputComp{};
        return;
    }
    Host::InputModule* input = _input.Get();
    const Host::InputAction* move = input ? input->Actions().FindAction("Move") : nullptr;
    const Host::Vector2 raw = move ? move->ReadValue(input->Input()) : Host::Vector2(0.0f);
    const DynamicScreenStick* stick = _stick.Get();
    const bool hasTouch = stick && stick->HasTouch();
    auto& inCar = _world->GetPool<InCarComp>();
    for (Entity player : *_players) {
        InputComp& input = write(player);
        input.HasTouch = hasTouch;
        input.Vector = Shape(raw, _gameConfig->moveOnTouch, inCar.Has(player));
    }
}

} // namespace Kestrine
