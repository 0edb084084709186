/*
 * Drives each ragdoll request as a countdown on request.Time, with flags recording which phase
 * steps are already done. Run first serves DisableRagDollComp, which returns a character to
 * animation, and then advances the requests. A request that reaches the standing phase adds
 * DisableRagDollComp itself, so the animator comes back on the following Run. Blending relies on
 * the bone lists and clip poses that RagDollSystem filled, all indexed alike. SleepComp is kept in
 * step with the countdown, and the ragdoll camera is raised and lowered for players only.
 */
#include "characters/ragdoll/ActivateRagDollSystem.h"

#include "characters/animation/AnimationComps.h"
#include "characters/player/PlayerComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/camera/CameraRig.h"
#include "core/config/GameConfig.h"
#include "core/runner/ServiceLocator.h"
#include "core/spawn/SpawnComps.h"
#include "host/camera/VirtualCamera.h"
#include "host/physics/Collider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>
#include <array>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void ActivateRagDollSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _disabling = &systems.GetFilter<Inc<RagDollComp, DisableRagDollComp, AnimControllerComp>>();
    _requests = &systems.GetFilter<Inc<RagDollComp, ActiveRagDollComp, AnimControllerComp>>();
    _config = &systems.Get<GameConfig>();
    _time = &systems.Get<Host::Time>();
}

// Does nothing when neither source has a rig or the rig has no ragdoll camera, so ragdolls work
// without cameras.
void ActivateRagDollSystem::SetRagDollCameraPriority(Host::Ecs::Systems& systems, int priority) {
    CameraRig* rig = systems.TryGet<CameraRig>();
    if (!rig) ServiceLocator::TryGet(rig);
    if (rig)
        if (Host::VirtualCamera* camera = rig->RagDollCamera.Get()) camera->Priority = priority;
}

// The reverse of Activate: the animator takes the bones back, and the bone bodies become kinematic
// so physics no longer moves them. The main body is left free to move but not to turn.
void ActivateRagDollSystem::DisableRagDoll(Entity e, RagDollComp& ragdoll) {
    if (Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(e).animator.Get())
        animator->SetEnabled(true);
    for (const auto& handle : ragdoll.colliders)
        if (Host::Collider* collider = handle.Get()) collider->SetEnabled(false);
    if (Host::Rigidbody* main = ragdoll.mainBody.Get())
        main->SetConstraints(Host::RigidbodyConstraints::FreezeRotation);
    for (const auto& handle : ragdoll.rigidbodies)
        if (Host::Rigidbody* body = handle.Get()) {
            body->SetKinematic(true);
            body->SetDetectCollisions(false);
        }
}

// Hands the bones from the animator to physics. The animator goes off first, since it would
// otherwise keep writing poses over the simulated ones. The main body is frozen completely,
// leaving PositionToHips to move the character.
void ActivateRagDollSystem::Activate(Entity e, RagDollComp& ragdoll, ActiveRagDollComp& request) {
    if (Host::Animator* animator = _world->GetPool<AnimControllerComp>().Get(e).animator.Get())
        animator->SetEnabled(false);
    for (const auto& handle : ragdoll.colliders)
        if (Host::Collider* collider = handle.Get()) collider->SetEnabled(true);
    if (Host::Rigidbody* main = ragdoll.mainBody.Get()) main->SetConstraints(Host::RigidbodyConstraints::FreezeAll);
    const float length = Host::Magnitude(request.Direction);
    // A direction too short to normalise becomes zero, which avoids a division by zero and gives
    // no push.
    const Host::Vector3 direction = length > 1e-5f ? request.Direction / length : Host::Vector3(0.0f);
    bool pushed = false;
    for (const auto& handle : ragdoll.rigidbodies) {
        Host::Rigidbody* body = handle.Get();
        if (!body) continue;
        body->SetDetectCollisions(true);
        // Must come before AddForce, because a kinematic body does not respond to forces.
        body->SetKinematic(false);
        if (request.Impulse > 0) {
            // Acceleration mode ignores mass, so every bone body gets the same push whatever it
            // weighs.
            body->AddForce(direction * request.Impulse, Host::ForceMode::Acceleration);
            pushed = true;
        }
    }
    // The impulse is used up once a body has received it, so a later restart of this request does
    // not push again unless a new impulse is set. With no live body it is kept.
    if (pushed) request.Impulse = 0;
    request.Activated = true;
}

void ActivateRagDollSystem::PositionToHips(const GameObjectComp& object, const RagDollComp& ragdoll,
                                           const ActiveRagDollComp&, float threshold) {
    Host::SceneObject* character = object.Transform.Get();
    Host::SceneObject* root = ragdoll.root.Get();
    if (!character || !root) return;
    const Host::Vector3 hips = root->GetTransform().Position();
    const Host::Vector3 at = character->GetTransform().Position();
    const float dx = at.x - hips.x, dz = at.z - hips.z;
    // The threshold is a squared horizontal distance: 0.01 lets the hips drift 0.1 units before
    // the character follows. With 0 the test cannot pass, so the character is moved every time.
    if (dx * dx + dz * dz < threshold) return;
    // The hips' own height is used when there is no physics scene or the ray hits nothing.
    float y = hips.y;
    if (Host::PhysicsScene* physics = Host::PhysicsScene::Find(character->GetScene())) {
        std::array<Host::RaycastHit, 1> hit;
        // Its own bones and capsule are not the ground it lies on.
        if (physics->World().RaycastNonAlloc(hips, Host::Vector3(0, -1, 0), hit, Host::PhysicsWorld::kInfinity,
                                             Host::PhysicsLayers::kAllLayers, Host::QueryTriggerInteraction::Collide,
                                             ragdoll.OwnColliders) > 0)
            y = hit[0].point.y;
    }
    character->GetTransform().SetPosition(Host::Vector3(hips.x, y, hips.z));
    // Moving the character carries the root along with it, so the root is put back at its saved
    // world position.
    root->GetTransform().SetPosition(hips);
}

void ActivateRagDollSystem::RotationToHips(const GameObjectComp& object, const RagDollComp& ragdoll,
                                           const ActiveRagDollComp& request) {
    Host::SceneObject* character = object.Transform.Get();
    Host::SceneObject* root = ragdoll.root.Get();
    if (!character || !root) return;
    Host::Transform& hips = root->GetTransform();
    const Host::Vector3 position = hips.Position();
    const Host::Quaternion rotation = hips.Rotation();
    // The hips' right axis, flattened to the ground, serves as the line of the body. It is
    // reversed when face down so that the character's facing suits the clip chosen by FaceUp.
    Host::Vector3 d = hips.Right();
    d.y = 0;
    if (!request.FaceUp) d = -d;
    const float length = Host::Magnitude(d);
    d = length > 1e-5f ? d / length : Host::Vector3(0.0f);
    Host::Transform& body = character->GetTransform();
    body.SetRotation(body.Rotation() * Host::FromToRotation(body.Forward(), d));
    // Turning the character also swings the hips below it, so their world pose from before the
    // turn is restored.
    hips.SetPositionAndRotation(position, rotation);
}

void ActivateRagDollSystem::Blend(RagDollComp& ragdoll, const ActiveRagDollComp& request, float t) {
    // A stand-up clip that is missing leaves the bones where they lie.
    if (request.FaceUp ? ragdoll.StandUpFaceUpMissing : ragdoll.StandUpFaceDownMissing) return;
    const std::vector<BoneTransform>& target =
        request.FaceUp ? ragdoll.StandUpFaceUpBoneTransforms : ragdoll.StandUpFaceDownBoneTransforms;
    // The three lists are parallel. Taking the shortest length keeps the index inside all of them.
    const size_t count = std::min({ragdoll.Bones.size(), target.size(), ragdoll.RagDollBoneTransforms.size()});
    for (size_t i = 0; i < count; ++i) {
        Host::SceneObject* bone = ragdoll.Bones[i].Get();
        if (!bone) continue;
        const BoneTransform& from = ragdoll.RagDollBoneTransforms[i];
        // Mixes from the pose recorded when blending began, not from the current one, so the
        // result depends on t alone and is not compounded from frame to frame.
        bone->GetTransform().SetLocalPosition(glm::mix(from.Position, target[i].Position, t));
        bone->GetTransform().SetLocalRotation(Host::Lerp(from.Rotation, target[i].Rotation, t));
    }
}

void ActivateRagDollSystem::Run(Host::Ecs::Systems& systems) {
    auto& ragdolls = _world->GetPool<RagDollComp>();
    auto& disables = _world->GetPool<DisableRagDollComp>();
    for (Entity e : *_disabling) {
        DisableRagDoll(e, ragdolls.Get(e));
        disables.Del(e);
    }
    if (_requests->GetEntitiesCount() == 0) return;

    const float standUp = _config->standUpTime;
    const float moveBones = _config->moveBonesTime;
    const float recovery = standUp + moveBones;
    const float dt = _time->DeltaTime();
    auto& requests = _world->GetPool<ActiveRagDollComp>();
    auto& sleeps = _world->GetPool<SleepComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& players = _world->GetPool<PlayerComp>();
    auto& dead = _world->GetPool<DeadComp>();
    // Lets the helpers take a reference for an entity without a GameObjectComp; they return early
    // when its Transform resolves to nothing.
    static const GameObjectComp kNoObject;
    for (Entity e : *_requests) {
        RagDollComp& ragdoll = ragdolls.Get(e);
        ActiveRagDollComp& request = requests.Get(e);
        const GameObjectComp& object = objects.Has(e) ? objects.Get(e) : kNoObject;
        const bool isPlayer = players.Has(e);

        // Time above the recovery span is normal while limp, so only a request already recovering
        // counts as renewed. Clearing the flags makes it run Activate again just below and go
        // through every phase anew.
        if ((request.ResettingBones || request.StandingUp) && request.Time > recovery) {
            request.Activated = request.ResettingBones = request.SetTrigger = false;
            request.TriggerIsSet = request.StandingUp = false;
        }
        if (!request.Activated) {
            Activate(e, ragdoll, request);
            if (isPlayer) SetRagDollCameraPriority(systems, 100);
        }
        SleepComp& sleep = sleeps.Has(e) ? sleeps.Get(e) : sleeps.Add(e);
        // Only lengthens the sleep: a request with 3 seconds left raises it to at least 2.9, and a
        // longer sleep is kept.
        sleep.Time = std::max(sleep.Time, request.Time - kSleepLead);
        request.Time -= dt;
        if (!request.ResettingBones && !ragdoll.rigidbodies.empty())
            if (const Host::Rigidbody* first = ragdoll.rigidbodies.front().Get(); first && first->IsSleeping()) {
                // Skips the rest of the limp time. The value equals recovery and does not exceed
                // it, so the blending test accepts it and the restart test above does not fire.
                request.Time = recovery;
                // Assigned directly, because the max above would hold on to the longer limp time.
                sleep.Time = recovery;
            }
        if (!request.ResettingBones) PositionToHips(object, ragdoll, request, 0.01f);
        if (!dead.Has(e)) {
            if (request.Time > standUp && request.Time <= recovery) {
                if (!request.ResettingBones) {
                    Host::SceneObject* root = ragdoll.root.Get();
                    // Hips whose up axis points below the horizon count as face up; a missing root
                    // counts as face down. It is decided once, before the turn and the blend that
                    // both read it.
                    request.FaceUp = root && root->GetTransform().Up().y < 0;
                    RotationToHips(object, ragdoll, request);
                    PositionToHips(object, ragdoll, request, 0.0f);
                    // Recorded after the turn and the move, since both change the root's local
                    // pose. Recording earlier would make the bones jump on the first blended
                    // frame.
                    RagDollSystem::FillBoneTransforms(ragdoll.Bones, ragdoll.RagDollBoneTransforms);
                }
                request.ResettingBones = true;
                // With standUp 2 and moveBones 0.5, recovery is 2.5, and a Time of 2.4 gives t =
                // 0.1 / 0.5 = 0.2.
                const float t = moveBones > 0 ? std::clamp((recovery - request.Time) / moveBones, 0.0f, 1.0f) : 1.0f;
                Blend(ragdoll, request, t);
                request.SetTrigger = true;
            }
            if (request.Time <= standUp && !request.StandingUp) {
                // Served by the first loop of the next Run. StandingUp keeps it from being added
                // again on later frames.
                if (!disables.Has(e)) disables.Add(e);
                request.StandingUp = true;
            }
        }
        if (request.Time <= 0) {
            if (isPlayer) SetRagDollCameraPriority(systems, 0);
            // The request reference is invalid from here on, so this has to stay the last step for
            // the entity.
            requests.Del(e);
        }
    }
}

} // namespace Kestrine
