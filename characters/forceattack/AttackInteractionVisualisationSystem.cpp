/*
 * Each frame a fixed chain of passes brings the attack rings in line with the interaction
 * components on their entities. ActiveAttackIndicatorComp records that a target has been shown,
 * and AttackIndicatorInProgressComp that its countdown has been noticed, so most changes are acted
 * on once and not again every frame. The passes that hide or reset run before those that show, and
 * filling comes last.
 */
#include "characters/forceattack/AttackInteractionVisualisationSystem.h"

#include "characters/forceattack/AttackIndicatorView.h"
#include "characters/forceattack/AttackInteractionComps.h"
#include "characters/shared/CharacterComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void AttackInteractionVisualisationSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _fresh = &systems.GetFilter<Inc<AttackInteractionIndicatorComp>, Exc<AttackInteractionViewInitilizedComp>>();
    _shownIdle = &systems.GetFilter<Inc<ActiveAttackIndicatorComp>, Exc<ActiveAttackInteractionTargetComp>>();
    _stopped = &systems.GetFilter<Inc<AttackIndicatorInProgressComp>, Exc<AttackInteractionProgressComp>>();
    _toShow = &systems.GetFilter<Inc<AttackInteractionIndicatorComp, ActiveAttackInteractionTargetComp>,
                                 Exc<ActiveAttackIndicatorComp, DeadComp, ForceAttackComp>>();
    _toMark =
        &systems.GetFilter<Inc<ActiveAttackInteractionTargetComp>,
                           Exc<ActiveAttackIndicatorComp, AttackIndicatorInProgressComp, ForceAttackComp, DeadComp>>();
    _started = &systems.GetFilter<Inc<AttackInteractionProgressComp>, Exc<AttackIndicatorInProgressComp>>();
    _filling = &systems.GetFilter<Inc<AttackInteractionProgressComp, AttackInteractionIndicatorComp,
                                      AttackInteractionComp, ActiveAttackIndicatorComp>>();
}

// Null when the entity has no indicator component or its handle resolves to nothing. The callers
// still update their marks in that case, so an entity without a ring does not keep matching the
// same filter.
AttackIndicatorView* AttackInteractionVisualisationSystem::ViewOf(Entity e) {
    auto& indicators = _world->GetPool<AttackInteractionIndicatorComp>();
    return indicators.Has(e) ? indicators.Get(e).View.Get() : nullptr;
}

void AttackInteractionVisualisationSystem::Run(Host::Ecs::Systems&) {
    auto& initialised = _world->GetPool<AttackInteractionViewInitilizedComp>();
    auto& shown = _world->GetPool<ActiveAttackIndicatorComp>();
    auto& inProgress = _world->GetPool<AttackIndicatorInProgressComp>();
    for (Entity e : *_fresh) {
        if (AttackIndicatorView* view = ViewOf(e)) view->SetActive(false);
        initialised.Add(e);
    }
    for (Entity e : *_shownIdle) {
        if (AttackIndicatorView* view = ViewOf(e)) view->SetActive(false);
        shown.Del(e);
    }
    for (Entity e : *_stopped) {
        if (AttackIndicatorView* view = ViewOf(e)) view->SetFill(0);
        inProgress.Del(e);
    }
    auto& interactions = _world->GetPool<AttackInteractionComp>();
    for (Entity e : *_toShow) {
        if (AttackIndicatorView* view = ViewOf(e)) {
            view->SetActive(true);
            view->SetRadius(interactions.Has(e) ? interactions.Get(e).Radius : 0);
            view->SetFill(0);
        }
        if (!shown.Has(e)) shown.Add(e);
    }
    // A target with an indicator component that matches here also matches _toShow, which excludes
    // less. This pass therefore matters for targets without one: they have no ring, but still get
    // the shown mark.
    for (Entity e : *_toMark) {
        if (AttackIndicatorView* view = ViewOf(e)) view->SetActive(true);
        if (!shown.Has(e)) shown.Add(e);
    }
    for (Entity e : *_started)
        if (!inProgress.Has(e)) inProgress.Add(e);
    auto& progress = _world->GetPool<AttackInteractionProgressComp>();
    for (Entity e : *_filling) {
        const float time = interactions.Get(e).Time;
        // Squaring makes the ring start slowly and speed up: with Time 2 and Timer 1, x is 0.5 and
        // the fill 0.25; at Timer 0.5 it is about 0.56. A Time of zero or less counts as full at
        // once, which also avoids the division.
        const float x = time > 0 ? 1.0f - progress.Get(e).Timer / time : 1.0f;
        AttackIndicatorView* view = ViewOf(e);
        if (x * x >= 1) {
            if (view) view->SetActive(false);
            shown.Del(e);
            ++_filled;
        } else if (view) {
            view->SetFill(x * x);
        }
    }
}

} // namespace Kestrine
