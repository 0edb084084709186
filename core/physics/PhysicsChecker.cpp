/*
 * Completes a bare host callback into a full report: the other collider's id is looked up in this
 * scene's physics, the ColliderMonoEntity on its object supplies the other side's MonoEntity, and
 * the register function passed in decides which event results. No report is made when a step of
 * that lookup finds nothing.
 */
#include "core/physics/PhysicsChecker.h"

#include "core/bridge/ColliderMonoEntity.h"
#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

namespace {

// The other collider and the ColliderMonoEntity on its own object, if any.
const ColliderMonoEntity* OwnerOf(const Host::Scene& scene, Host::ColliderId id, Host::Collider*& collider) {
    Host::PhysicsScene* physics = Host::PhysicsScene::Find(scene);
    collider = physics ? physics->GetCollider(id) : nullptr;
    return collider ? collider->Object().GetBehaviour<ColliderMonoEntity>() : nullptr;
}

Host::ComponentHandle<Host::Collider> HandleOf(const Host::Collider& collider) {
    auto h = collider.Handle();
    return {h.GetScene(), h.Index(), h.Generation()};
}

} // namespace

void PhysicsChecker::ForwardTrigger(Host::ColliderId other, TriggerRegister report) {
    Host::Collider* collider = nullptr;
    const ColliderMonoEntity* owner = OwnerOf(GetScene(), other, collider);
    if (!owner) return;
    // A non-null owner implies that OwnerOf also set collider, so it can be dereferenced here.
    report(monoEntity, owner->monoEntity, Object().Handle(), HandleOf(*collider));
}

void PhysicsChecker::ForwardCollision(const Host::Collision& collision, CollisionRegister report) {
    Host::Collider* collider = nullptr;
    const ColliderMonoEntity* owner = OwnerOf(GetScene(), collision.collider, collider);
    if (!owner) return;
    report(monoEntity, owner->monoEntity, Object().Handle(), collision);
}

} // namespace Kestrine
