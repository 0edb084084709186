/*
 * Turns a bare RagDollComp into one that ActivateRagDollSystem can work with. Run picks up
 * entities not yet marked ready, and Prepare gathers the parts below the root and samples both
 * stand-up clips into pose lists. Those lists follow the order of Bones, which is fixed here and
 * relied on by the later blending. The work is done once for each entity, even when parts are
 * missing: the problem is logged and the entity is still marked ready.
 */
#include "characters/ragdoll/RagDollSystem.h"

#include "characters/animation/AnimationComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "host/log/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

#include <string>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

// Walks depth first, parent before children, and descends through objects that are not bones
// themselves. The match is on the end of the name and is case-sensitive: "arm_bone" is taken,
// "arm_Bone" and "bone_tip" are not.
void CollectBones(Host::SceneObject& object, std::vector<Host::ObjectHandle>& bones) {
    if (object.Name().ends_with("bone")) bones.push_back(object.Handle());
    for (Host::SceneObject* child : object.Children()) CollectBones(*child, bones);
}

// Rebuilds the untyped handle as a typed one from the same scene, index and generation. No check
// is needed, as the argument already has type T.
template <class T>
Host::ComponentHandle<T> HandleTo(const T& behaviour) {
    const Host::ComponentHandle<Host::Behaviour> h = behaviour.Handle();
    return Host::ComponentHandle<T>(h.GetScene(), h.Index(), h.Generation());
}

// Gives the quoted scene path when the entity has a live object, otherwise its number, such as
// "entity 12", so log lines can name any entity.
std::string NameOf(Host::Ecs::World& world, Entity e) {
    auto& objects = world.GetPool<GameObjectComp>();
    if (objects.Has(e))
        if (Host::SceneObject* object = objects.Get(e).Transform.Get()) return "\"" + object->Path() + "\"";
    return "entity " + std::to_string(e);
}

} // namespace

void RagDollSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    // Entities that still carry DisableRagDollComp are left out because Run adds that component
    // itself. They are prepared once it has been removed.
    _unprepared = &systems.GetFilter<Inc<RagDollComp>, Exc<RagDollReadyComp, DisableRagDollComp>>();
}

void RagDollSystem::Run(Host::Ecs::Systems&) {
    if (_unprepared->GetEntitiesCount() == 0) return;
    auto& ragdolls = _world->GetPool<RagDollComp>();
    for (Entity e : *_unprepared) {
        Prepare(e, ragdolls.Get(e));
        _world->GetPool<DisableRagDollComp>().Add(e);
        // Takes the entity out of the filter, so neither the preparation nor its log messages
        // repeat.
        _world->GetPool<RagDollReadyComp>().Add(e);
    }
}

// Starts from empty lists, so stale handles and mass do not survive. A missing root leaves the
// lists empty and leads to the error below, not a crash.
void RagDollSystem::Prepare(Entity e, RagDollComp& ragdoll) {
    ragdoll.colliders.clear();
    ragdoll.rigidbodies.clear();
    ragdoll.Bones.clear();
    ragdoll.OwnColliders.clear();
    ragdoll.massSum = 0;
    Host::SceneObject* root = ragdoll.root.Get();
    if (root) {
        for (Host::Collider* collider : root->GetBehavioursInChildren<Host::Collider>()) {
            ragdoll.colliders.push_back(HandleTo(*collider));
            collider->SetEnabled(false);
        }
        for (Host::Rigidbody* body : root->GetBehavioursInChildren<Host::Rigidbody>()) {
            ragdoll.rigidbodies.push_back(HandleTo(*body));
            // Bodies are only taken out of collision here; DisableRagDoll makes them kinematic
            // when it serves the DisableRagDollComp that Run adds.
            body->SetDetectCollisions(false);
            ragdoll.massSum += body->Mass();
        }
        CollectBones(*root, ragdoll.Bones);
    }
    if (ragdoll.rigidbodies.empty())
        Host::Log::Error("RagDollSystem: the ragdoll of " + NameOf(*_world, e) +
                         " has no rigid body under its root; it never falls limp");
    auto& objects = _world->GetPool<GameObjectComp>();
    // Gathered from the whole character, not just below the root, because the downward ray in
    // PositionToHips must pass through every collider of its own.
    if (objects.Has(e))
        if (Host::SceneObject* character = objects.Get(e).Transform.Get())
            for (Host::Collider* collider : character->GetBehavioursInChildren<Host::Collider>(true))
                ragdoll.OwnColliders.push_back(collider->InstanceId());

    const size_t count = ragdoll.Bones.size();
    // Sized before filling, since FillBoneTransforms writes only into existing entries and never
    // grows the list.
    ragdoll.RagDollBoneTransforms.assign(count, BoneTransform{});
    ragdoll.StandUpFaceUpBoneTransforms.assign(count, BoneTransform{});
    ragdoll.StandUpFaceDownBoneTransforms.assign(count, BoneTransform{});
    // The missing flags make Blend leave the bones alone, so the zero-filled poses of an absent
    // clip are not used as a target.
    ragdoll.StandUpFaceUpMissing = !FillAnimationStartBoneTransforms(e, ragdoll.standUpFaceUpAnimName, ragdoll.Bones,
                                                                     ragdoll.StandUpFaceUpBoneTransforms);
    ragdoll.StandUpFaceDownMissing = !FillAnimationStartBoneTransforms(
        e, ragdoll.standUpFaceDownAnimName, ragdoll.Bones, ragdoll.StandUpFaceDownBoneTransforms);
    for (const auto& [missing, name] : {std::pair{ragdoll.StandUpFaceUpMissing, &ragdoll.standUpFaceUpAnimName},
                                        std::pair{ragdoll.StandUpFaceDownMissing, &ragdoll.standUpFaceDownAnimName}})
        if (missing)
            Host::Log::Warning("RagDollSystem: " + NameOf(*_world, e) + " has no stand-up clip \"" + *name +
                               "\"; it stands up from where it lies");
}

void RagDollSystem::FillBoneTransforms(const std::vector<Host::ObjectHandle>& bones,
                                       std::vector<BoneTransform>& poses) {
    // Stops at the shorter list. A bone that no longer exists keeps its old entry, so the indexes
    // stay aligned.
    for (size_t i = 0; i < bones.size() && i < poses.size(); ++i)
        if (Host::SceneObject* bone = bones[i].Get()) {
            poses[i].Position = bone->GetTransform().LocalPosition();
            poses[i].Rotation = bone->GetTransform().LocalRotation();
        }
}

// Sampling a clip poses the real bones, so the current poses are held, the clip is applied at time
// 0, the result is read, and everything is put back before returning. The missing-clip exit comes
// before any of this, so nothing needs undoing there.
bool RagDollSystem::FillAnimationStartBoneTransforms(Entity e, std::string_view clipName,
                                                     const std::vector<Host::ObjectHandle>& bones,
                                                     std::vector<BoneTransform>& poses) {
    auto& animators = _world->GetPool<AnimControllerComp>();
    Host::Animator* animator = animators.Has(e) ? animators.Get(e).animator.Get() : nullptr;
    const Host::AnimationClip* clip = animator ? animator->FindClip(clipName) : nullptr;
    if (!clip) return false;
    Host::SceneObject* character = nullptr;
    auto& objects = _world->GetPool<GameObjectComp>();
    if (objects.Has(e)) character = objects.Get(e).Transform.Get();
    // The clip may move the character object itself, so its world pose is saved as well.
    const Host::Vector3 position = character ? character->GetTransform().Position() : Host::Vector3(0.0f);
    const Host::Quaternion rotation = character ? character->GetTransform().Rotation() : Host::IdentityQuaternion();
    // The animator poses nothing between clips: the bones are put back too.
    _held.assign(bones.size(), BoneTransform{});
    // Must run before SampleOnto, which overwrites the poses saved here.
    FillBoneTransforms(bones, _held);
    clip->SampleOnto(animator->Object(), 0.0f);
    FillBoneTransforms(bones, poses);
    for (size_t i = 0; i < bones.size(); ++i)
        if (Host::SceneObject* bone = bones[i].Get()) {
            // Local values are restored, so it does not matter that the character is put back only
            // afterwards.
            bone->GetTransform().SetLocalPosition(_held[i].Position);
            bone->GetTransform().SetLocalRotation(_held[i].Rotation);
        }
    if (character) character->GetTransform().SetPositionAndRotation(position, rotation);
    return true;
}

} // namespace Kestrine
