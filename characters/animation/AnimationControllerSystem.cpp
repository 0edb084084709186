#include "characters/animation/AnimationControllerSystem.h"

#include "characters/animation/AnimationComps.h"
#include "characters/input/InputComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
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

void AnimationControllerSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _random = &systems.Get<Host::IRandom>();
    _playersOnFoot = &systems.GetFilter<Inc<PlayerComp, InputComp, AnimControllerComp>, Exc<InCarComp>>();
    _npcs = &systems.GetFilter<Inc<AnimControllerComp, AgentComp, AnimParamsComp>, Exc<PlayerComp>>();
    _playersNotFollowing = &systems.GetFilter<Inc<PlayerComp, InputComp, AgentComp, AnimControllerComp, NavAgentComp>,
                                              Exc<AgentFollowComp>>();
    _ragdolls = &systems.GetFilter<Inc<AnimControllerComp, RagDollComp, ActiveRagDollComp>>();
    _players = &systems.GetFilter<Inc<PlayerComp, AnimControllerComp>>();
    _gameConfig = &systems.Get<GameConfig>();
    _playerService = systems.TryGet<PlayerService>();
    _bus = systems.TryGet<EventBus>();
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
    if (seated) {
        Host::PhysicsScene* physics = Host::PhysicsScene::Find(object->GetScene());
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
        hidden.Del(player);
    }
    if (auto* body = object->GetBehaviour<Host::Rigidbody>()) body->SetKinematic(seated);
}

void AnimationControllerSystem::Player(Entity player) {
    Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(player).animator.Get();
    if (!animator) return;
    const Host::Vector2 stick = _world->GetPool<InputComp>().Get(player).Vector;
    const float unitSpeed = _gameConfig->unitSpeed;
    if (!_world->GetPool<AttackTargetsComp>().Has(player)) {
        animator->SetFloat("Forward&Back", glm::length(stick) * unitSpeed);
        animator->SetFloat("Left&Right", 0.0f);
        return;
    }
    auto& cameras = _world->GetPool<CameraDirectionComp>();
    const float cameraAngle = cameras.Has(player) ? cameras.Get(player).Angle : 0.0f;
    const float yaw = animator->GetTransform().EulerAngles().y;
    Host::Vector3 v = Host::AngleAxis(cameraAngle, Host::VectorBack()) * Host::Vector3(stick.x, stick.y, 0.0f);
    v = Host::AngleAxis(yaw, Host::VectorForward()) * v;
    animator->SetFloat("Forward&Back", v.y * unitSpeed);
    animator->SetFloat("Left&Right", v.x * unitSpeed);
}

void AnimationControllerSystem::Npc(Entity npc) {
    Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(npc).animator.Get();
    AgentComp& agent = _world->GetPool<AgentComp>().Get(npc);
    AnimParamsComp& params = _world->GetPool<AnimParamsComp>().Get(npc);
    auto& navAgents = _world->GetPool<NavAgentComp>();
    Host::NavMeshAgent* navAgent = navAgents.Has(npc) ? navAgents.Get(npc).agent.Get() : nullptr;
    auto collapse = [&](Host::Vector2& range) {
        if (std::fabs(range.y - range.x) <= std::numeric_limits<float>::denorm_min()) return false;
        const float value = _random->Range(range.x, range.y);
        range = Host::Vector2(value);
        return true;
    };
    if (collapse(params.speedRange)) {
        agent.speed = agent.originalSpeed = params.speedRange.x;
        if (navAgent) navAgent->SetSpeed(params.speedRange.x);
    }
    collapse(params.typeRange);
    collapse(params.genderRange);
    if (!animator) return;
    const bool moving = agent.hasTarget && !agent.isStopped && !_world->GetPool<BlockMovementComp>().Has(npc);
    if (!navAgent) {
        animator->SetFloat("Forward&Back", moving ? agent.speed : 0.0f);
    } else {
        navAgent->SetSpeed(agent.speed);
        navAgent->SetNextPosition(animator->RootPosition());
        animator->SetFloat("Forward&Back", moving ? Host::Magnitude(navAgent->Velocity()) : 0.0f);
    }
    animator->SetFloat("StandWalkRun_Type", params.typeRange.x);
    animator->SetFloat("Gender", params.genderRange.x);
}

void AnimationControllerSystem::Run(Host::Ecs::Systems& systems) {
    auto& animators = _world->GetPool<AnimControllerComp>();
    if (_bus && _bus->HasEventSingleton<InCarEvent>())
        for (Entity player : *_players) Seat(player, true);
    if (_bus && _bus->HasEventSingleton<OutCarEvent>())
        for (Entity player : *_players) Seat(player, false);
    for (Entity player : *_playersOnFoot) {
        if (Host::Animator* animator = animators.Get(player).animator.Get())
            animator->SetBool("Flailing", animator->GetTransform().Position().y < -5.5f);
        Player(player);
    }
    for (Entity npc : *_npcs) Npc(npc);
    auto& navAgents = _world->GetPool<NavAgentComp>();
    auto& obstacles = _world->GetPool<NavObstacleComp>();
    for (Entity player : *_playersNotFollowing) {
        Host::NavMeshAgent* agent = navAgents.Get(player).agent.Get();
        if (!agent || !agent->Enabled()) continue;
        agent->SetEnabled(false);
        if (obstacles.Has(player))
            if (Host::NavMeshObstacle* obstacle = obstacles.Get(player).obstacle.Get()) obstacle->SetEnabled(true);
    }
    // A recovering ragdoll's stand-up, once per recovery.
    auto& ragdolls = _world->GetPool<ActiveRagDollComp>();
    for (Entity e : *_ragdolls) {
        ActiveRagDollComp& request = ragdolls.Get(e);
        if (!request.SetTrigger || request.TriggerIsSet) continue;
        if (Host::Animator* animator = animators.Get(e).animator.Get()) {
            animator->SetTrigger("StandUp");
            animator->SetBool("FaceUp", request.FaceUp);
        }
        request.TriggerIsSet = true;
    }
    if (_playerService)
        for (Entity player : *_playersOnFoot)
            if (Host::Animator* animator = animators.Get(player).animator.Get())
                animator->SetSpeed(_playerService->playerSpeedMult);
}

} // namespace Kestrine
