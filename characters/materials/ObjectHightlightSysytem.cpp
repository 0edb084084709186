/*
 * Consumes one-shot requests: each run switches the blink effect of the entities that carry one
 * and removes the request. Enables are handled before disables, so an entity with both ends up
 * off.
 */
#include "characters/materials/ObjectHightlightSysytem.h"

#include "characters/materials/ShaderBlinkAnimation.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void ObjectHightlightSysytem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _enables = &systems.GetFilter<Inc<EnableObjectHightlightComp>>();
    _disables = &systems.GetFilter<Inc<DisableObjectHightlightComp>>();
}

void ObjectHightlightSysytem::Run(Host::Ecs::Systems&) {
    auto& blinks = _world->GetPool<ShaderBlinkAnimationComp>();
    auto toggle = [&](Entity e, bool on) {
        if (!blinks.Has(e)) return;
        if (ShaderBlinkAnimation* effect = blinks.Get(e).Effect.Get()) effect->SetEnabled(on);
    };
    auto& enables = _world->GetPool<EnableObjectHightlightComp>();
    for (Entity e : *_enables) {
        toggle(e, true);
        // Removed even when the entity has no blink or its effect is gone; otherwise the request
        // would be repeated on each run.
        enables.Del(e);
    }
    auto& disables = _world->GetPool<DisableObjectHightlightComp>();
    for (Entity e : *_disables) {
        toggle(e, false);
        disables.Del(e);
    }
}

} // namespace Kestrine
