/*
 * Small operations on candidates that accept one lacking the component, mark or list entry
 * concerned and then change nothing.
 */
#include "characters/targets/TargetHelpers.h"

#include "characters/health/HealthComps.h"
#include "characters/shared/CharacterComps.h"
#include "host/scene/SceneObject.h"

#include <algorithm>

namespace Kestrine {

void HideMarks(Host::Ecs::World& world, Host::Ecs::Entity candidate, bool possible) {
    auto& marks = world.GetPool<TargetMarkComp>();
    if (!marks.Has(candidate)) return;
    const TargetMarkComp& mark = marks.Get(candidate);
    if (Host::SceneObject* object = mark.markObject.Get()) object->SetActive(false);
    if (possible && mark.hasPossibleMark)
        if (Host::SceneObject* object = mark.possibleMarkObject.Get()) object->SetActive(false);
}

void HideBar(Host::Ecs::World& world, Host::Ecs::Entity candidate) {
    auto& updates = world.GetPool<HpBarUpdateComp>();
    // Only an update already present is changed; none is added for a candidate without one.
    if (world.GetPool<HpBarComp>().Has(candidate) && updates.Has(candidate)) updates.Get(candidate).Hide = true;
}

bool RemoveTarget(Host::Ecs::World& world, AttackTargetsComp& targets, Host::Ecs::Entity candidate) {
    const Host::Ecs::PackedEntity packed = world.PackEntity(candidate);
    const auto found = std::find(targets.Targets.begin(), targets.Targets.end(), packed);
    if (found == targets.Targets.end()) return false;
    // Erasing in place keeps the order of the rest, which selection relies on to break ties
    // between equal priorities. HasTarget and Entity are not touched, even if the chosen target
    // was the one removed.
    targets.Targets.erase(found);
    return true;
}

} // namespace Kestrine
