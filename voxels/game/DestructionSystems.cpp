/*
 * Connects entity requests and collisions to the voxel destruction code. FractureCollisionSystem
 * turns physical impacts into ApplyDestructionComp requests and installs the pooled fragment
 * factory for as long as it runs. ApplyDestructionSystem consumes each request, breaking the
 * fracture object, car body or destructible parts its entity has, and gives broken fracture
 * objects a recovery timer. DestructionsRecoverSystem counts that timer down and restores the
 * object once the player is far enough away. The systems communicate through components alone, so
 * a request lasts until ApplyDestructionSystem next runs.
 */
#include "voxels/game/DestructionSystems.h"

#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/CarComp.h"
#include "core/data/DestructibleComp.h"
#include "core/data/PanicCommandComp.h"
#include "core/data/PlayerComp.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PenetrationComponents.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/pooling/PoolableParticles.h"
#include "core/pooling/PoolingSystem.h"
#include "core/spawn/PrefabFactory.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "voxels/destruction/TypedHandle.h"
#include "voxels/game/CustomFractureFactory.h"
#include "voxels/game/DestructionComps.h"
#include "voxels/game/PoolableVoxelParticlesSystem.h"

namespace Kestrine {

namespace {

// Damages the voxels, waits for the removed cells, then throws them as debris. Without resources,
// an effect or any removed cell, the damage still happens but no debris is shown.
Host::Routine MakeDamageAsync(Host::ComponentHandle<VoxelEngine::DestructableVoxels> target, Host::Vector3 point,
                              float radius, Host::Resources* resources, Host::TemplateRef effect) {
    VoxelEngine::DestructableVoxels* voxels = target.Get();
    if (!voxels) co_return;
    VoxelEngine::VoxelsContainer* container = voxels->Container();
    if (!container) co_return;
    // Captured before the wait, because the object can move or disappear while the job runs.
    // Debris then starts from where the cells stood at the hit, and nothing after the wait touches
    // voxels or container.
    const Host::Matrix4x4 before = container->GetTransform().LocalToWorldMatrix();
    auto removed = std::make_shared<std::vector<VoxelEngine::VoxelData>>();
    auto damage = std::make_shared<VoxelEngine::BaseDamageData>(point, radius);
    co_await voxels->RunDamageJob(damage, removed);
    if (!resources || !effect.IsSet() || removed->empty()) co_return;
    // The pool can return nothing, in which case the debris is skipped.
    if (auto* debris = PoolingSystem::Pool<PoolableVoxelParticlesSystem>(*resources, effect.path)) {
        debris->GetTransform().SetPositionAndRotation(point, Host::IdentityQuaternion());
        debris->Play(*removed, before);
    }
}

} // namespace

// The configuration falls back to the default, so _config is non-null in the other methods.
// _resources has no fallback and is tested before each use.
void ApplyDestructionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _filter = &systems.GetFilter<Host::Ecs::Inc<ApplyDestructionComp>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _resources = systems.TryGet<Host::Resources>();
}

void ApplyDestructionSystem::MakeDamage(VoxelEngine::DestructableVoxels* voxels, const Host::Vector3& point,
                                        float radius) {
    if (!voxels) return;
    // Started on the object itself, so it ends with it.
    voxels->StartRoutine(MakeDamageAsync(VoxelEngine::TypedHandle(*voxels), point, radius, _resources,
                                         _config->destructionEffectPrefab));
}

// The fracture, car and destructible branches are independent: an entity with several of these
// components goes through each. The request is removed at the end whether or not a branch applied,
// so it acts once.
void ApplyDestructionSystem::Run(Host::Ecs::Systems& systems) {
    auto& requests = systems.GetPool<ApplyDestructionComp>();
    auto& fractures = systems.GetPool<FractureComp>();
    auto& recovers = systems.GetPool<VoxelsRecoverComp>();
    auto& cars = systems.GetPool<CarComp>();
    auto& destructibles = systems.GetPool<DestructibleComp>();
    auto& objects = systems.GetPool<GameObjectComp>();
    auto& spawns = systems.GetPool<SpawnPrefabComp>();
    auto& layers = systems.GetPool<ChangeLayerComp>();
    auto& destroys = systems.GetPool<DestroyComp>();
    for (Host::Ecs::Entity entity : *_filter) {
        const ApplyDestructionComp request = requests.Get(entity);
        // May be null; the destructible branch then leaves the body alone and falls back to the
        // hit point for its spawn.
        Host::SceneObject* object = objects.Has(entity) ? objects.Get(entity).GameObject.Get() : nullptr;
        if (fractures.Has(entity)) {
            if (VoxelEngine::VoxelsFractureObject* fracture = fractures.Get(entity).fractureObject.Get()) {
                fracture->Hit(request.point, request.radius, request.force);
                // Added only when absent, so further hits during the wait do not restart the
                // countdown.
                if (!recovers.Has(entity)) recovers.Add(entity).Timer = _config->destructionRecoveryTime;
            }
            // Outside the check above, so the hit effect plays even when the fracture object
            // itself is gone.
            if (_resources && _config->destructionHitEffectPrefab.IsSet())
                if (auto* effect =
                        PoolingSystem::Pool<PoolableParticles>(*_resources, _config->destructionHitEffectPrefab.path)) {
                    effect->GetTransform().SetPositionAndRotation(request.point, Host::IdentityQuaternion());
                    if (Host::ParticleSystem* particles = effect->ParticleSystem()) particles->Play();
                }
        }
        if (cars.Has(entity))
            if (Host::SceneObject* body = cars.Get(entity).destructableVoxels.Get())
                MakeDamage(body->GetBehaviour<VoxelEngine::DestructableVoxels>(), request.point, request.radius);
        if (destructibles.Has(entity)) {
            DestructibleComp& destructible = destructibles.Get(entity);
            if (object)
                if (Host::Rigidbody* body = object->GetBehaviour<Host::Rigidbody>()) {
                    // Clearing the constraints and the kinematic flag hands the body over to
                    // physics, so a prop that was held in place can fall or be pushed.
                    body->SetConstraints(static_cast<Host::RigidbodyConstraints>(0));
                    body->SetKinematic(false);
                }
            if (Host::SceneObject* holder = destructible.destructibleVoxels.Get())
                MakeDamage(holder->GetBehaviour<VoxelEngine::DestructableVoxels>(), request.point, request.radius);
            const DestructiblesConfig& global = _config->destructiblesConfig;
            // One flag switches layer and both times together: an overriding destructible uses its
            // own three values, even zeros, and mixes in none of the global ones.
            const float changeLayerTime = destructible.overrideGlobal ? destructible.changeLayerOnDestructionTime
                                                                      : global.changeLayerOnDestructionTime;
            const int layer = destructible.overrideGlobal ? destructible.layer : global.layer;
            const float destroyTime =
                destructible.overrideGlobal ? destructible.destroyOnDestructionTime : global.destroyOnDestructionTime;
            // Zero or less means the object is not destroyed. An existing DestroyComp is kept, so
            // a second hit cannot put off a removal already under way; the layer change below
            // follows the same two rules.
            if (destroyTime > 0 && !destroys.Has(entity)) {
                DestroyComp& destroy = destroys.Add(entity);
                destroy.Delayed = true;
                destroy.Time = destroyTime;
            }
            if (changeLayerTime > 0 && !layers.Has(entity)) {
                ChangeLayerComp& change = layers.Add(entity);
                change.Layer = layer;
                change.Time = changeLayerTime;
            }
            // The spawned flag limits the replacement prefab to one per destructible, however many
            // hits follow. A request with skipVfx leaves the flag clear, so a later hit can still
            // spawn it.
            if (!request.skipVfx && !destructible.spawned && destructible.spawnPrefab.IsSet() && _resources) {
                const Host::SceneObject* at = destructible.spawnPrefabPos.Get();
                // The position is taken from the named spot, else from the object, else from the
                // hit point.
                if (!at) at = object;
                // The spawn goes on an entity of its own, apart from the one being destroyed.
                SpawnPrefabComp& spawn = spawns.Add(_world->NewEntity());
                spawn.Prefab = _resources->LoadTemplate(destructible.spawnPrefab.path);
                spawn.Position = at ? at->GetTransform().Position() : request.point;
                destructible.spawned = true;
            }
        }
        requests.Del(entity);
    }
}

void DestructionsRecoverSystem::Init(Host::Ecs::Systems& systems) {
    _recovering = &systems.GetFilter<Host::Ecs::Inc<FractureComp, VoxelsRecoverComp>>();
    _ignored = &systems.GetFilter<Host::Ecs::Inc<IgnoreVoxelsRecoverComp, VoxelsRecoverComp>>();
    _players = &systems.GetFilter<Host::Ecs::Inc<PlayerComp, GameObjectComp>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _time = systems.TryGet<Host::Time>();
}

// Needs a player and a clock. Without either it returns before the timers are touched, so
// countdowns pause and do not expire unseen.
void DestructionsRecoverSystem::Run(Host::Ecs::Systems& systems) {
    auto& objects = systems.GetPool<GameObjectComp>();
    auto& fractures = systems.GetPool<FractureComp>();
    auto& recovers = systems.GetPool<VoxelsRecoverComp>();
    const Host::SceneObject* player = nullptr;
    // With several players, the last one visited decides the distance.
    for (Host::Ecs::Entity entity : *_players) player = objects.Get(entity).GameObject.Get();
    if (!player || !_time) return;
    const Host::Vector3 playerPos = player->GetTransform().Position();
    // Done ahead of the recovery loop, so an ignored object loses its timer before it could be
    // restored in this run.
    for (Host::Ecs::Entity entity : *_ignored) recovers.Del(entity);
    for (Host::Ecs::Entity entity : *_recovering) {
        VoxelsRecoverComp& recover = recovers.Get(entity);
        // The run that takes the timer to zero or below still skips the object. A timer of 0.01
        // with a step of 0.02 becomes -0.01, and restoring is first considered on the next run.
        if (recover.Timer > 0) {
            recover.Timer -= _time->DeltaTime();
            continue;
        }
        VoxelEngine::VoxelsFractureObject* fracture = fractures.Get(entity).fractureObject.Get();
        if (!fracture) {
            recovers.Del(entity);
            continue;
        }
        // The component stays in place while the player is near, so the distance is tested again
        // each run and the object is restored once the player has moved off.
        if (glm::distance(playerPos, fracture->GetTransform().Position()) < _config->voxelsRecoverDistance) continue;
        fracture->Recover();
        // Removing the timer lets the next hit add a fresh one with the full recovery time.
        recovers.Del(entity);
    }
}

// Builds the pooled factory from the configuration and installs it for all fracture objects.
// Without a prefab factory there is no scene to create fragments in, so it returns early and
// leaves the installed factory as it was.
void FractureCollisionSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _collisions = &systems.GetFilter<Host::Ecs::Inc<OnCollisionEnterEvent>>();
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _time = systems.TryGet<Host::Time>();
    PrefabFactory* factory = FindPrefabFactory(systems);
    if (!factory) return;
    // Keeps its default values when no material is configured or the load fails.
    Host::PhysicsMaterial material;
    if (Host::Resources* resources = systems.TryGet<Host::Resources>(); resources && _config->fractureMaterial.IsSet())
        if (auto loaded = resources->LoadConfig<Host::PhysicsMaterial>(_config->fractureMaterial.path))
            material = *loaded;
    _factory = std::make_shared<CustomFractureFactory>(
        factory->GetScene(), _config->fractureObjectsLayer, _config->voxelMass, material,
        _config->fractureObjectsMassMinMax.x, _config->fractureObjectsMassMinMax.y);
    VoxelEngine::VoxelsFractureEngine::SetFractureFactory(_factory);
}

// Clears the installed factory only if this system made one, so the engine returns to its default.
// Fragment routines still waiting hold their own share of the pooled factory.
void FractureCollisionSystem::Destroy(Host::Ecs::Systems&) {
    // The pooled fragments belong to this game's scene.
    if (_factory) VoxelEngine::VoxelsFractureEngine::SetFractureFactory(nullptr);
    _factory.reset();
}

// Requests a break when a body with FractureDestructorComp hits an object with FractureComp. The
// cheap component tests come first, and every rejected collision is passed over without changing
// anything.
void FractureCollisionSystem::Run(Host::Ecs::Systems& systems) {
    auto& events = systems.GetPool<OnCollisionEnterEvent>();
    auto& destructors = systems.GetPool<FractureDestructorComp>();
    auto& penetrations = systems.GetPool<PenetrationRigidbodyModificatorComp>();
    auto& fractures = systems.GetPool<FractureComp>();
    auto& requests = systems.GetPool<ApplyDestructionComp>();
    auto& panics = systems.GetPool<PanicCommandComp>();
    for (Host::Ecs::Entity e : *_collisions) {
        const OnCollisionEnterEvent& event = events.Get(e);
        // Must precede the two lines below, which dereference both entity links without a test.
        if (!EcsPhysicsExtensions::IsValid(event)) continue;
        const Host::Ecs::Entity senderEntity = event.SenderMonoEntity.Get()->Entity();
        const Host::Ecs::Entity fractureEntity = event.ColliderMonoEntity.Get()->Entity();
        if (!destructors.Has(senderEntity) || !fractures.Has(fractureEntity)) continue;
        // A contact is required because the first one becomes the hit point.
        if (event.Collision.contacts.empty() || !fractures.Get(fractureEntity).fractureObject.Get()) continue;
        const float speed = glm::length(event.Collision.relativeVelocity);
        float r = _config->speedFractureRadius.Evaluate(speed);
        // While the sender's penetration timer runs, LeftValue is the least radius, so even a slow
        // impact breaks the object if LeftValue is positive.
        if (penetrations.Has(senderEntity) && penetrations.Get(senderEntity).penetrationTimer > 0 &&
            r < _config->speedFractureRadius.LeftValue)
            r = _config->speedFractureRadius.LeftValue;
        // One pending request per object: with several collisions in a run the first accepted one
        // wins, and the others add neither a request nor a panic.
        if (r <= 0 || requests.Has(fractureEntity)) continue;
        // The evaluated radius only decides whether the object breaks; every break is one cell wide.
        ApplyDestructionComp& request = requests.Add(fractureEntity);
        request.point = event.Collision.contacts.front().point;
        request.radius = 1;
        // A missing clock or a zero step falls back to the default step, which keeps the division
        // below finite.
        const float step =
            _time && _time->FixedDeltaTime() > 0 ? _time->FixedDeltaTime() : Host::Time::kDefaultFixedDeltaTime;
        // Treats the impact velocity as gained within one physics step: 5 units per second over a
        // step of 0.02 gives 250.
        request.force = event.Collision.relativeVelocity / step;
        request.skipVfx = false;
        // Each panic gets a new entity, so several breaks in one run do not compete for the same
        // component.
        PanicCommandComp& panic = panics.Add(_world->NewEntity());
        panic.Position = request.point;
        panic.Radius = _config->playerConfig.actRadius;
    }
}

} // namespace Kestrine
