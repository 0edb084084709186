/*
 * Turns explosion requests into effects on nearby entities, one request at a time. Run first
 * applies Damage, which pushes car bodies, knocks humans down and lowers health, then Destruction,
 * which leaves break requests on destructible entities, and finally removes the request. Both
 * passes need the physics scene and the layer masks from Init, and both refill the same _found
 * buffer, so neither may rely on its contents once the other has run.
 */
#include "characters/explosions/ExplosionSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/explosions/ExplosionComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"

#include <algorithm>
#include <span>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

namespace {

bool Contains(const auto& list, const auto& value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// Normalizes d, so (3, 0, 4) becomes (0.6, 0, 0.8). A vector of almost no length gives zero
// instead of a division by nearly nothing, as when an object sits at the centre of the blast.
Host::Vector3 DirectionOrZero(const Host::Vector3& d) {
    const float length = Host::Magnitude(d);
    return length > 0.00001f ? d / length : Host::Vector3(0.0f);
}

// The live entity behind a collider's object, if any.
const MonoEntity* OwnerOf(const Host::SceneObject* object) {
    const ColliderMonoEntity* link = object ? object->GetBehaviour<ColliderMonoEntity>() : nullptr;
    return link && MonoEntityExtensions::IsValid(link->monoEntity) ? link->monoEntity.Get() : nullptr;
}

} // namespace

void ExplosionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _requests = &systems.GetFilter<Inc<ExplosionComp>>();
    _physics = systems.TryGet<Host::PhysicsScene>();
    _random = &systems.Get<Host::IRandom>();
    _config = &systems.Get<GameConfig>();
    // Without a physics scene the masks stay 0, and Run still counts and removes requests but hits
    // nothing.
    if (!_physics) return;
    const Host::PhysicsLayers& layers = _physics->World().Layers();
    _damageMask = layers.GetMask({"Traffic", "NPC", "RagDolls", "Player"});
    _destructionMask = layers.GetMask({"Destructibles"});
}

void ExplosionSystem::Run(Host::Ecs::Systems&) {
    auto& requests = _world->GetPool<ExplosionComp>();
    for (Entity e : *_requests) {
        const ExplosionComp explosion = requests.Get(e);
        ++_explosions;
        if (_physics) {
            Damage(explosion);
            Destruction(explosion);
        }
        requests.Del(e);
    }
}

void ExplosionSystem::Damage(const ExplosionComp& explosion) {
    // The buffer takes 30 colliders, so in a crowded blast the ones beyond that are not reached.
    // One entity can use up several places.
    const int count =
        _physics->World().OverlapSphereNonAlloc(explosion.Position, explosion.Radius, _found, _damageMask);
    _handled.clear();
    _pushed.clear();
    auto& humans = _world->GetPool<HumanComp>();
    auto& ragdolls = _world->GetPool<ActiveRagDollComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& healths = _world->GetPool<HealthComp>();
    auto& lastDamages = _world->GetPool<LastDamageComp>();
    for (Host::ColliderId id : std::span(_found).first(static_cast<size_t>(count))) {
        const Host::Collider* collider = _physics->GetCollider(id);
        if (!collider || collider->IsTrigger()) continue;
        Host::Rigidbody* body = collider->AttachedRigidbody();
        // Colliders with no body or a kinematic one are passed over before the health step too, so
        // they cost their owner no health.
        if (!body || body->IsKinematic()) continue;
        const MonoEntity* owner = OwnerOf(&collider->Object());
        if (!owner) continue;
        const Entity e = owner->Entity();
        if (!_world->IsEntityAlive(e)) continue;

        // Each body of a car is thrown once.
        if (cars.Has(e) && !Contains(_pushed, body->Id())) {
            _pushed.push_back(body->Id());
            body->AddExplosionForce(explosion.Impulse, explosion.Position, explosion.Radius,
                                    _config->explosionUpwardMod, Host::ForceMode::Acceleration);
            // The torque axis is at right angles to the line from the blast to the body, turned at
            // random about it. DirectionOrZero keeps only its direction, so explosionTorque alone
            // sets the strength.
            const Host::Vector3 spin = glm::cross(body->Position() - explosion.Position, _random->InsideUnitSphere());
            body->AddTorque(DirectionOrZero(spin) * _config->explosionTorque, Host::ForceMode::Acceleration);
        }
        // This test has to follow the push: a car with two bodies and five colliders gets two
        // pushes but loses health once.
        if (Contains(_handled, e)) continue;
        _handled.push_back(e);

        if (humans.Has(e)) {
            const float time = players.Has(e) ? _config->playerRagDollTime : _config->npcRagDollTime;
            if (ragdolls.Has(e)) {
                // Someone already down only has the time on the ground set anew; the direction and
                // impulse of the earlier fall stay.
                ragdolls.Get(e).Time = time;
            } else {
                ActiveRagDollComp& ragdoll = ragdolls.Add(e);
                ragdoll.Time = time;
                ragdoll.Direction = collider->Object().GetTransform().Position() - explosion.Position;
                ragdoll.Impulse = explosion.Impulse;
                ++_knockedDown;
            }
        }
        if (healths.Has(e)) {
            LastDamageComp& last = lastDamages.Has(e) ? lastDamages.Get(e) : lastDamages.Add(e);
            last.Damage = explosion.Damage;
            last.Reason = EDamageReasonType::Explosion;
            last.DealerEntity = _world->PackEntity(e);
            // Health is not held at 0 here: 20 health less 50 damage leaves -30.
            healths.Get(e).health -= explosion.Damage;
        }
    }
}

void ExplosionSystem::Destruction(const ExplosionComp& explosion) {
    const float radius = explosion.Radius * _config->explosionDestructionRadiusMult;
    const int count = _physics->World().OverlapSphereNonAlloc(explosion.Position, radius, _found, _destructionMask);
    auto& destructions = _world->GetPool<ApplyDestructionComp>();
    for (Host::ColliderId id : std::span(_found).first(static_cast<size_t>(count))) {
        const Host::SceneObject* object = _physics->GetColliderObject(id);
        const MonoEntity* owner = OwnerOf(object);
        if (!owner) continue;
        const Entity e = owner->Entity();
        // A break request still waiting on the entity wins, so a second collider or a second
        // explosion neither overwrites it nor counts it again.
        if (!_world->IsEntityAlive(e) || destructions.Has(e)) continue;
        ApplyDestructionComp& request = destructions.Add(e);
        request.point = explosion.Position;
        request.radius = radius;
        request.force = DirectionOrZero(object->GetTransform().Position() - explosion.Position) *
                        _config->explosionDestructionImpulse;
        request.skipVfx = false;
        ++_destructibles;
    }
}

} // namespace Kestrine
