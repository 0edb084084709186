// What detection, selection and leaving share: ground distances, hiding
// marks and bars, and taking a candidate off a holder's list.
#pragma once

#include "host/ecs/World.h"
#include "host/math/Math.h"

#include <cmath>

namespace Kestrine {

struct AttackTargetsComp;

inline float GroundDistance(const Host::Vector3& a, const Host::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The candidate's chosen-target mark (and, with `possible`, its possible-target mark) is hidden.
void HideMarks(Host::Ecs::World& world, Host::Ecs::Entity candidate, bool possible);
// A pending bar request of the candidate is told to hide.
void HideBar(Host::Ecs::World& world, Host::Ecs::Entity candidate);
// Removes the candidate from the list; false when it was not listed.
bool RemoveTarget(Host::Ecs::World& world, AttackTargetsComp& targets, Host::Ecs::Entity candidate);

} // namespace Kestrine
