/*
 * HpBarUpdateComp is the request that keeps a bar on, and it also holds the bar's timers. Run
 * first updates and fades requested bars, then switches off those without a request, and last
 * marks the requests of dead characters to hide. That mark is set after the first pass, so the
 * fade starts on the next run.
 */
#include "characters/health/HpBarSystem.h"

#include "characters/health/HealthComps.h"
#include "characters/shared/CharacterComps.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

float HpBarSystem::Fraction(float health, float maxHealth) { return maxHealth > 0 ? health / maxHealth : 0.0f; }

void HpBarSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _shown = &systems.GetFilter<Inc<HpBarComp, HealthComp, HpBarUpdateComp>>();
    _idle = &systems.GetFilter<Inc<HpBarComp, HealthComp>, Exc<HpBarUpdateComp>>();
    _dead = &systems.GetFilter<Inc<HpBarComp, HpBarUpdateComp, DeadComp>>();
    _time = &systems.Get<Host::Time>();
}

void HpBarSystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    auto& updates = _world->GetPool<HpBarUpdateComp>();
    _shown->Each<HpBarComp, HealthComp, HpBarUpdateComp>(
        [&](Entity e, HpBarComp& bar, HealthComp& health, HpBarUpdateComp& update) {
            Host::SceneObject* go = bar.go.Get();
            // Switched on before SetProgress, because a BurnBar that is inactive in the hierarchy
            // snaps its trail instead of animating it.
            if (go && !go->ActiveSelf()) go->SetActive(true);
            if (BurnBar* burn = bar.burnBar.Get()) burn->SetProgress(Fraction(health.health, health.maxHealth), false);
            update.ShowTime += dt;
            Host::CanvasGroup* group = bar.canvasGroup.Get();
            // Full alpha is set each frame, and the fade below overrides it when it applies.
            if (group) group->alpha = 1;
            if (Host::SceneObject* alert = bar.alertGo.Get()) alert->SetActive(update.ShowAlert);
            // An alert holds the bar on even when Hide is set, though ShowTime goes on counting.
            if (update.ShowAlert) return;
            if (update.ShowTime < bar.showTime && !update.Hide) return;
            if (group) {
                update.HideTime += dt;
                // The fade takes one second: a HideTime of 0.25 gives an alpha of 0.75.
                group->alpha = 1 - update.HideTime;
            } else {
                update.HideTime = 1;
            }
            if (update.HideTime < 1) return;
            if (go) go->SetActive(false);
            updates.Del(e);
        });
    auto& bars = _world->GetPool<HpBarComp>();
    for (Entity e : *_idle) {
        Host::SceneObject* go = bars.Get(e).go.Get();
        if (go && go->ActiveSelf()) go->SetActive(false);
    }
    for (Entity e : *_dead) updates.Get(e).Hide = true;
}

} // namespace Kestrine
