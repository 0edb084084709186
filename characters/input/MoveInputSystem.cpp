/*
 * Turns each mover's scene object to face the stick: Run reads InputComp and the two angles, has
 * Direction combine them and writes the result as a rotation, leaving the position alone. Entities
 * in a car or asleep are filtered out. InputComp has to be written before Run for the turn to
 * follow this frame's input.
 */
#include "characters/input/MoveInputSystem.h"

#include "characters/input/InputComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void MoveInputSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _movers = &systems.GetFilter<Inc<GameObjectComp, InputComp, LookDirectionComp, CameraDirectionComp>,
                                 Exc<InCarComp, SleepComp>>();
}

// Both turns are about the up axis, so the angles add: look 30 and camera 60 turn the stick by 90.
// Stick y becomes z, and the height stays 0.
Host::Vector3 MoveInputSystem::Direction(Host::Vector2 input, float lookAngle, float cameraAngle) {
    const Host::Vector3 local(input.x, 0.0f, input.y);
    const Host::Vector3 looked = Host::AngleAxis(lookAngle, Host::VectorUp()) * local;
    return Host::AngleAxis(cameraAngle, Host::VectorUp()) * looked;
}

void MoveInputSystem::Run(Host::Ecs::Systems& systems) {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& inputs = _world->GetPool<InputComp>();
    auto& looks = _world->GetPool<LookDirectionComp>();
    auto& cameras = _world->GetPool<CameraDirectionComp>();
    auto& targets = _world->GetPool<AttackTargetsComp>();
    for (Entity e : *_movers) {
        const Host::Vector2 input = inputs.Get(e).Vector;
        if (targets.Has(e) && targets.Get(e).HasTarget) continue;
        // The limit applies to the squared length, so it is about 0.00001 in length. A centred
        // stick has no direction to face, so the last rotation stays.
        if (glm::dot(input, input) < 9.99999944e-11f) continue;
        Host::SceneObject* object = objects.Get(e).Transform.Get();
        if (!object) continue;
        const Host::Vector3 direction = Direction(input, looks.Get(e).Angle, cameras.Get(e).Angle);
        object->GetTransform().SetRotation(Host::LookRotation(direction, Host::VectorUp()));
    }
}

} // namespace Kestrine
