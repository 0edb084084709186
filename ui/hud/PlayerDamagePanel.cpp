/*
 * Restarts the panel's tweens on each damage event. Awake collects them once as handles, so tweens
 * added later are not played and destroyed ones are skipped. Awake also finds the bus, which
 * OnEnable needs in order to subscribe.
 */
#include "ui/hud/PlayerDamagePanel.h"

#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/SceneObject.h"

namespace Kestrine {

void PlayerDamagePanel::Awake() {
    for (Host::TweenAnimation* tween : Object().GetBehavioursInChildren<Host::TweenAnimation>(true)) {
        const auto handle = tween->Handle();
        _animations.emplace_back(handle.GetScene(), handle.Index(), handle.Generation());
    }
    ServiceLocator::TryGet(_eventBus);
}

void PlayerDamagePanel::OnEnable() {
    // Drops any subscription still held, so enabling twice without a disable between cannot leave
    // two.
    if (disposableSubscription) disposableSubscription->Dispose();
    disposableSubscription.reset();
    if (_eventBus)
        disposableSubscription = _eventBus->SubSingleton<PlayerPlayDamageEffectEvent>(
            [this](PlayerPlayDamageEffectEvent) { PlayAnimation(); });
}

void PlayerDamagePanel::OnDisable() {
    if (disposableSubscription) disposableSubscription->Dispose();
    disposableSubscription.reset();
}

void PlayerDamagePanel::PlayAnimation() {
    for (const auto& handle : _animations)
        if (Host::TweenAnimation* tween = handle.Get()) tween->Restart();
}

} // namespace Kestrine
