/*
 * Turns component state into animator parameters once a frame, in passes Run makes over filters
 * that Init caches. The passes overlap, so their order decides which value stays: a following
 * player gets "Forward&Back" from the stick first and from his movement order or navigation agent
 * later. What must outlast a frame, such as drawn random values, hidden renderers and a used
 * ragdoll trigger, is kept in components on the entities. Animators are reached through handles
 * that can come back empty, so they are checked before use.
 */
#include "characters/animation/AnimationControllerSystem.h"

#include "characters/animation/AnimationComps.h"
#include "characters/attack/AttackComps.h"
#include "characters/input/InputComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/panic/PanicComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/random/IRandom.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/SceneObject.h"

#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

// Must run before Run, which uses the world and filters unchecked. The player service and event
// bus are optional and stay null when absent; Run then skips the passes that need them.
void AnimationControllerSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _random = &systems.Get<Host::IRandom>();
    _players = &systems.GetFilter<Inc<PlayerComp, InputComp, GunHolderComp, AnimControllerComp>>();
    _playersOnFoot =
        &systems.GetFilter<Inc<PlayerComp, InputComp, GunHolderComp, AnimControllerComp>, Exc<InCarComp>>();
    _armedNpcs = &systems.GetFilter<Inc<GunHolderComp, AnimControllerComp>, Exc<PlayerComp>>();
    _npcs = &systems.GetFilter<Inc<AnimControllerComp, AgentComp, AnimParamsComp>, Exc<PlayerComp>>();
    _playersFollowing =
        &systems
             .GetFilter<Inc<PlayerComp, AgentFollowComp, InputComp, AgentComp, AnimControllerComp>, Exc<InCarComp>>();
    // Has no InCarComp exclusion, unlike the following filter, so a player in a car also has his
    // navigation agent switched off. NavAgentComp is required here because Run reads it without
    // asking.
    _playersNotFollowing = &systems.GetFilter<Inc<PlayerComp, InputComp, AgentComp, AnimControllerComp, NavAgentComp>,
                                              Exc<AgentFollowComp>>();
    _ragdolls = &systems.GetFilter<Inc<AnimControllerComp, RagDollComp, ActiveRagDollComp>>();
    _gameConfig = &systems.Get<GameConfig>();
    _playerService = systems.TryGet<PlayerService>();
    _bus = systems.TryGet<EventBus>();
}

// The entity must have an AgentComp. A target alone is not enough: a stopped order or a
// BlockMovementComp also counts as standing still.
bool AnimationControllerSystem::Moving(Entity e) const {
    const AgentComp& agent = _world->GetPool<AgentComp>().Get(e);
    return agent.hasTarget && !agent.isStopped && !_world->GetPool<BlockMovementComp>().Has(e);
}

// The result also gates the callers: without a gun configuration ArmedNpc and Player write nothing
// further. Without a GunStateComp, "WeaponActivity" keeps its last value.
bool AnimationControllerSystem::Weapon(Entity holder, Host::Animator& animator) {
    const GunHolderComp& gunHolder = _world->GetPool<GunHolderComp>().Get(holder);
    if (!gunHolder.gunConfig) return false;
    animator.SetFloat("WeaponType", static_cast<float>(static_cast<int>(gunHolder.gunConfig->animationType)));
    auto& states = _world->GetPool<GunStateComp>();
    if (states.Has(holder)) animator.SetFloat("WeaponActivity", states.Get(holder).Value);
    return true;
}

// The gun is an entity of its own with its own AnimControllerComp. Null covers a missing gun, one
// no longer alive and one without an animator, so callers need a single check.
Host::Animator* AnimationControllerSystem::GunAnimator(Entity holder) const {
    const MonoEntity* gun = _world->GetPool<GunHolderComp>().Get(holder).gunMonoEntity.Get();
    if (!gun || !gun->Alive()) return nullptr;
    auto& animators = _world->GetPool<AnimControllerComp>();
    const Entity gunEntity = gun->Entity();
    return animators.Has(gunEntity) ? animators.Get(gunEntity).animator.Get() : nullptr;
}

// The character and the gun are triggered together, so both attack animations start from the same
// AttackComp. A gun without an animator does not hold back the character's.
void AnimationControllerSystem::AttackTriggers(Entity holder, Host::Animator& animator) {
    if (!_world->GetPool<AttackComp>().Has(holder)) return;
    animator.SetTrigger("Attack");
    if (Host::Animator* gun = GunAnimator(holder)) gun->SetTrigger("Attack");
}

void AnimationControllerSystem::Drive(Entity e, Host::Animator& animator) {
    const AgentComp& agent = _world->GetPool<AgentComp>().Get(e);
    auto& navAgents = _world->GetPool<NavAgentComp>();
    Host::NavMeshAgent* navAgent = navAgents.Has(e) ? navAgents.Get(e).agent.Get() : nullptr;
    const bool moving = Moving(e);
    if (!navAgent) {
        animator.SetFloat("Forward&Back", moving ? agent.speed : 0.0f);
        return;
    }
    // The agent supplies the velocity while root motion moves the body, so the agent is told where
    // the body really is; otherwise the two would drift apart. The animator gets the length of the
    // velocity: (3, 0, 4) gives 5.
    navAgent->SetSpeed(agent.speed);
    navAgent->SetNextPosition(animator.RootPosition());
    animator.SetFloat("Forward&Back", moving ? Host::Magnitude(navAgent->Velocity()) : 0.0f);
}

void AnimationControllerSystem::ArmedNpc(Entity npc) {
    Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(npc).animator.Get();
    if (!animator || !Weapon(npc, *animator)) return;
    const bool hasAgent = _world->GetPool<AgentComp>().Has(npc);
    // The armed filter does not require an AgentComp, and Moving would read a missing one, so an
    // NPC without it is simply shown standing.
    if (!hasAgent)
        animator->SetFloat("Forward&Back", 0.0f);
    else {
        const AgentComp& agent = _world->GetPool<AgentComp>().Get(npc);
        animator->SetFloat("Forward&Back", Moving(npc) ? agent.speed : 0.0f);
    }
    AttackTriggers(npc, *animator);
    auto& navAgents = _world->GetPool<NavAgentComp>();
    if (!navAgents.Has(npc)) return;
    if (Host::NavMeshAgent* navAgent = navAgents.Get(npc).agent.Get()) {
        if (hasAgent) navAgent->SetSpeed(_world->GetPool<AgentComp>().Get(npc).speed);
        navAgent->SetNextPosition(animator->RootPosition());
    }
}

// In a car the player is neither animated, drawn nor a body of his own: he
// rides along with the car.
void AnimationControllerSystem::Seat(Entity player, bool seated) {
    Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(player).animator.Get();
    if (animator) {
        animator->SetEnabled(!seated);
        if (auto* capsule = animator->Object().GetBehaviour<Host::CapsuleCollider>()) capsule->SetEnabled(!seated);
    }
    auto& objects = _world->GetPool<GameObjectComp>();
    Host::SceneObject* object = objects.Has(player) ? objects.Get(player).GameObject.Get() : nullptr;
    if (!object) return;
    // Getting out shows what getting in hid, remembered then: a renderer
    // that was already off, or lies under an inactive child, stays as it was.
    auto& hidden = _world->GetPool<SeatHiddenRenderersComp>();
    // Safe to repeat while seated: renderers already hidden are no longer enabled, so they are not
    // recorded twice and the first record stands.
    if (seated) {
        Host::PhysicsScene* physics = Host::PhysicsScene::Find(object->GetScene());
        // Renderers on the UI layer stay visible. Without a physics scene there is no layer table,
        // and -1 is used as a layer that matches nothing.
        const int uiLayer = physics ? physics->World().Layers().NameToLayer("UI") : -1;
        auto& record = hidden.Has(player) ? hidden.Get(player) : hidden.Add(player);
        for (Host::MeshRenderer* renderer : object->GetBehavioursInChildren<Host::MeshRenderer>())
            if (renderer->Object().Layer() != uiLayer && renderer->Enabled()) {
                renderer->SetEnabled(false);
                record.renderers.push_back(HandleOf(*renderer));
            }
    } else if (hidden.Has(player)) {
        for (const auto& handle : hidden.Get(player).renderers)
            if (Host::MeshRenderer* renderer = handle.Get()) renderer->SetEnabled(true);
        // Dropping the record makes the next ride start from an empty list, and a second getting
        // out finds nothing to show.
        hidden.Del(player);
    }
    if (auto* body = object->GetBehaviour<Host::Rigidbody>()) body->SetKinematic(seated);
}

void AnimationControllerSystem::Player(Entity player) {
    Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(player).animator.Get();
    if (!animator || !Weapon(player, *animator)) return;
    const Host::Vector2 stick = _world->GetPool<InputComp>().Get(player).Vector;
    const float unitSpeed = _gameConfig->unitSpeed;
    // Without targets the body has no sideways motion, so only the stick's length counts: a stick
    // of (0.6, 0.8) gives 1 times unitSpeed. This path also returns before AttackTriggers, so
    // "Attack" is set only while there are targets.
    if (!_world->GetPool<AttackTargetsComp>().Has(player)) {
        animator->SetFloat("Forward&Back", glm::length(stick) * unitSpeed);
        animator->SetFloat("Left&Right", 0.0f);
        return;
    }
    auto& cameras = _world->GetPool<CameraDirectionComp>();
    const float cameraAngle = cameras.Has(player) ? cameras.Get(player).Angle : 0.0f;
    const float yaw = animator->GetTransform().EulerAngles().y;
    // The stick is turned by the camera angle and then by the body's yaw about the opposite axis,
    // giving motion relative to where the body faces. When both angles are equal the turns cancel:
    // a stick of (0, 1) stays pure forward, with "Left&Right" at 0.
    Host::Vector3 v = Host::AngleAxis(cameraAngle, Host::VectorBack()) * Host::Vector3(stick.x, stick.y, 0.0f);
    v = Host::AngleAxis(yaw, Host::VectorForward()) * v;
    animator->SetFloat("Forward&Back", v.y * unitSpeed);
    animator->SetFloat("Left&Right", v.x * unitSpeed);
    AttackTriggers(player, *animator);
}

void AnimationControllerSystem::Npc(Entity npc) {
    Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(npc).animator.Get();
    AgentComp& agent = _world->GetPool<AgentComp>().Get(npc);
    AnimParamsComp& params = _world->GetPool<AnimParamsComp>().Get(npc);
    auto& navAgents = _world->GetPool<NavAgentComp>();
    Host::NavMeshAgent* navAgent = navAgents.Has(npc) ? navAgents.Get(npc).agent.Get() : nullptr;
    // Each range is drawn once, the first time it is seen, and then holds.
    auto collapse = [&](Host::Vector2& range) {
        // Equal ends mean the range is already settled. A range (1, 3) that draws 2.2 becomes
        // (2.2, 2.2), so the next frame finds no width and draws nothing. A range authored with
        // equal ends never draws at all.
        if (std::fabs(range.y - range.x) <= std::numeric_limits<float>::denorm_min()) return false;
        const float value = _random->Range(range.x, range.y);
        range = Host::Vector2(value);
        return true;
    };
    // Only a fresh draw touches the speed, so later changes to agent.speed by others are not
    // overwritten each frame, and a speed range without width leaves the agent's own speed in
    // place.
    if (collapse(params.speedRange)) {
        agent.speed = agent.originalSpeed = params.speedRange.x;
        if (navAgent) navAgent->SetSpeed(params.speedRange.x);
    }
    // The return comes after the speed draw so that armed NPCs get a random speed too.
    if (_world->GetPool<GunHolderComp>().Has(npc)) return; // driven as armed
    collapse(params.typeRange);
    collapse(params.genderRange);
    if (!animator) return;
    animator->SetBool("Panic", _world->GetPool<PanicActivatedComp>().Has(npc));
    Drive(npc, *animator);
    animator->SetFloat("StandWalkRun_Type", params.typeRange.x);
    animator->SetFloat("Gender", params.genderRange.x);
}

void AnimationControllerSystem::Following(Entity player) {
    auto& follows = _world->GetPool<AgentFollowComp>();
    Entity target = 0;
    // Unpack fails once the followed entity is gone; one that still exists but has a DeadComp ends
    // the following as well.
    const bool targetLives =
        _world->Unpack(follows.Get(player).FollowEntity, target) && !_world->GetPool<DeadComp>().Has(target);
    const Host::Vector2 stick = _world->GetPool<InputComp>().Get(player).Vector;
    if (!targetLives || stick != Host::Vector2(0.0f)) {
        // The navigation agent is left on here; the pass over players not following switches it
        // off on a later frame, since it runs before this one.
        follows.Del(player); // the player takes over
        return;
    }
    Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(player).animator.Get();
    auto& navAgents = _world->GetPool<NavAgentComp>();
    if (navAgents.Has(player)) {
        // The obstacle goes off before the agent comes on, and Run reverses this order when
        // following ends, so neither switch leaves both enabled together.
        auto& obstacles = _world->GetPool<NavObstacleComp>();
        if (obstacles.Has(player))
            if (Host::NavMeshObstacle* obstacle = obstacles.Get(player).obstacle.Get()) obstacle->SetEnabled(false);
        if (Host::NavMeshAgent* agent = navAgents.Get(player).agent.Get(); agent && !agent->Enabled())
            agent->SetEnabled(true);
    }
    if (animator) Drive(player, *animator);
}

// The order matters: Following must come after Player to have the last word on "Forward&Back".
// ArmedNpc comes before Npc, so an armed NPC's newly drawn speed reaches its animator parameters
// on the next frame.
void AnimationControllerSystem::Run(Host::Ecs::Systems& systems) {
    auto& animators = _world->GetPool<AnimControllerComp>();
    for (Entity player : *_players)
        if (Host::Animator* animator = animators.Get(player).animator.Get())
            animator->SetBool("Flailing", animator->GetTransform().Position().y < -5.5f);
    for (Entity npc : *_armedNpcs) ArmedNpc(npc);
    for (Entity player : *_playersOnFoot) Player(player);
    // Both seat passes use the filter that keeps players with an InCarComp, so getting out still
    // reaches them. If both events are present in one frame, getting out is handled last and wins.
    if (_bus && _bus->HasEventSingleton<InCarEvent>())
        for (Entity player : *_players) Seat(player, true);
    if (_bus && _bus->HasEventSingleton<OutCarEvent>())
        for (Entity player : *_players) Seat(player, false);
    for (Entity npc : *_npcs) Npc(npc);
    auto& navAgents = _world->GetPool<NavAgentComp>();
    auto& obstacles = _world->GetPool<NavObstacleComp>();
    for (Entity player : *_playersNotFollowing) {
        Host::NavMeshAgent* agent = navAgents.Get(player).agent.Get();
        // An agent already off is skipped, so the obstacle is switched on only at the moment
        // following ends, not every frame.
        if (!agent || !agent->Enabled()) continue;
        agent->SetEnabled(false);
        if (obstacles.Has(player))
            if (Host::NavMeshObstacle* obstacle = obstacles.Get(player).obstacle.Get()) obstacle->SetEnabled(true);
    }
    for (Entity player : *_playersFollowing) Following(player);
    // A recovering ragdoll's stand-up, once per recovery.
    auto& ragdolls = _world->GetPool<ActiveRagDollComp>();
    auto& holders = _world->GetPool<GunHolderComp>();
    for (Entity e : *_ragdolls) {
        ActiveRagDollComp& request = ragdolls.Get(e);
        if (!request.SetTrigger || request.TriggerIsSet) continue;
        if (Host::Animator* animator = animators.Get(e).animator.Get()) {
            animator->SetTrigger("StandUp");
            animator->SetBool("FaceUp", request.FaceUp);
        }
        // Clears an attack trigger still pending on the gun, so that it does not fire during the
        // stand-up.
        if (holders.Has(e))
            if (Host::Animator* gun = GunAnimator(e)) gun->ResetTrigger("Attack");
        // Set even when no animator was found, so the request is not tried again on later frames.
        request.TriggerIsSet = true;
    }
    if (_playerService)
        for (Entity player : *_players)
            if (Host::Animator* animator = animators.Get(player).animator.Get())
                animator->SetSpeed(_playerService->playerSpeedMult);
}

} // namespace Kestrine
