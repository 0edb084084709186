// Links of the physics bridge and penetration components.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/physics/PenetrationComponents.h"
#include "core/physics/PhysicsInteractionComps.h"

namespace Kestrine {

class ColliderLink : public MonoLink<ColliderComp> {};
class PhysicsTriggerLink : public MonoLink<PhysicsTriggerComp> {};
class PenetrationColliderLink : public MonoLink<PenetrationColliderComp> {};
class PenetrationRigidbodyLink : public MonoLink<PenetrationRigidbodyComp> {};

} // namespace Kestrine
