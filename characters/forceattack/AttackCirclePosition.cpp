/*
 * Splits the ring's placement in two: FixedUpdate stores a ground point on the road layer looked
 * up in Awake, and LateUpdate combines its height with the parent's current x and z.
 */
#include "characters/forceattack/AttackCirclePosition.h"

#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"

#include <array>

namespace Kestrine {

void AttackCirclePosition::Awake() {
    if (const Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene()))
        _roadMask = physics->World().Layers().GetMask({"Road"});
}

void AttackCirclePosition::FixedUpdate() {
    const Host::SceneObject* parent = Object().Parent();
    const Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene());
    if (!parent || !physics) return;
    // The road under a standing NPC stays where it was found.
    const Host::Vector3 at = parent->GetTransform().Position();
    if (_found && Host::SqrMagnitude(at - _castFrom) < 1e-6f) return;
    _castFrom = at;
    std::array<Host::RaycastHit, 1> hit;
    // The ray starts 1 above the parent, so a parent level with the road or slightly below it
    // still gets a hit.
    if (physics->World().RaycastNonAlloc(at + Host::Vector3(0, 1, 0), Host::Vector3(0, -1, 0), hit,
                                         Host::PhysicsWorld::kInfinity, _roadMask) > 0) {
        _ground = hit[0].point;
        _found = true;
    }
}

void AttackCirclePosition::LateUpdate() {
    const Host::SceneObject* parent = Object().Parent();
    if (!parent) return;
    const Host::Vector3 at = parent->GetTransform().Position();
    // A ray that misses leaves _ground alone, so the last height stays; before a first hit it is
    // 0.
    GetTransform().SetPosition(Host::Vector3(at.x, _ground.y + kLift, at.z));
}

} // namespace Kestrine
