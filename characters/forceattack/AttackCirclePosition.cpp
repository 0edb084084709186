#include "characters/forceattack/AttackCirclePosition.h"

#include "host/physics/PhysicsScene.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void AttackCirclePosition::Awake() {
    if (const Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene()))
        _roadMask = physics->World().Layers().GetMask({"Road"});
}

void AttackCirclePosition::FixedUpdate() {
    const Host::SceneObject* parent = Object().Parent();
    const Host::PhysicsScene* physics = Host::PhysicsScene::Find(GetScene());
    if (!parent || !physics) return;
    Host::RaycastHit hit;
    if (physics->World().Raycast(parent->GetTransform().Position() + Host::Vector3(0, 1, 0), Host::Vector3(0, -1, 0),
                                 hit, Host::PhysicsWorld::kInfinity, _roadMask))
        _ground = hit.point;
}

void AttackCirclePosition::LateUpdate() {
    const Host::SceneObject* parent = Object().Parent();
    if (!parent) return;
    const Host::Vector3 at = parent->GetTransform().Position();
    GetTransform().SetPosition(Host::Vector3(at.x, _ground.y + kLift, at.z));
}

} // namespace Kestrine
