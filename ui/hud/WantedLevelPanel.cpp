/*
 * Draws the wanted level from the ECS world on every update and plays a one-off effect on each
 * wanted event. UpdateState polls two filters: one finds the wanted components, the other tells
 * whether the system is switched off. OnWanted runs separately as a routine started from the bus,
 * and does not touch the stars' fill. Awake finds the services and filters both paths use; a
 * missing service leaves its part idle.
 */
#include "ui/hud/WantedLevelPanel.h"

#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/ecs/World.h"
#include "host/scene/SceneObject.h"
#include "ui/UISound.h"
#include "vehicles/wanted/WantedComps.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Inc;

// Only the scene references are copied; services, filters and subscriptions stay empty until the
// copy's own Awake.
WantedLevelPanel::WantedLevelPanel(const WantedLevelPanel& other)
    : Host::Behaviour(other), stars(other.stars), starAnimations(other.starAnimations), starsObject(other.starsObject),
      animator(other.animator) {}

void WantedLevelPanel::Awake() {
    ServiceLocator::TryGet(_eventBus);
    ServiceLocator::TryGet(_world);
    ServiceLocator::TryGet(_gameConfig);
    if (_world) {
        _wantedFilter = &_world->GetFilter<Inc<WantedComp>>();
        _disableFilter = &_world->GetFilter<Inc<DisableWantedSystemComp>>();
    }
    if (_eventBus)
        _disposables.push_back(
            _eventBus->SubSingleton<PlayerWantedEvent>([this](PlayerWantedEvent) { StartRoutine(OnWanted()); }));
}

void WantedLevelPanel::OnDestroy() {
    for (auto& handle : _disposables) handle->Dispose();
    _disposables.clear();
}

namespace {

void SetStar(const Host::ComponentHandle<Host::Image>& handle, bool active, float fill) {
    Host::Image* star = handle.Get();
    if (!star) return;
    if (star->Object().ActiveSelf() != active) star->Object().SetActive(active);
    star->SetFillAmount(fill);
}

} // namespace

void WantedLevelPanel::UpdateState() {
    // One entity with the component is enough to switch the display off.
    const bool disabled = _disableFilter && _disableFilter->GetEntitiesCount() > 0;
    const bool wanted = _wantedFilter && _wantedFilter->GetEntitiesCount() > 0;
    // wanted can be true only if Awake found the world and made the filter, so neither is tested
    // again below.
    if (wanted && !disabled) {
        auto& pool = _world->GetPool<WantedComp>();
        const std::vector<WantedConfig>* configs =
            _gameConfig ? &_gameConfig->policeConfig.wantedConfigsByStars : nullptr;
        for (Host::Ecs::Entity e : *_wantedFilter) {
            const WantedComp& wantedComp = pool.Get(e);
            // A star count past the table reads its last row; no row or no
            // reset time leaves every star full.
            float fill = 1.0f;
            if (configs && !configs->empty()) {
                // The star count itself is the row index: with four rows last is 3, so 1 star
                // reads row 1, 5 stars read row 3 and a negative count reads row 0.
                const int last = static_cast<int>(configs->size()) - 1;
                const float resetTime =
                    (*configs)[static_cast<size_t>(std::clamp(wantedComp.Stars, 0, last))].resetTime;
                // The fill shrinks as ResetTime grows: with a row of 20 s and ResetTime at 5, it
                // is 1 - 5 / 20 = 0.75. The test above zero also keeps the division from dividing
                // by zero.
                if (resetTime > 0.0f) fill = 1.0f - wantedComp.ResetTime / resetTime;
            }
            for (size_t i = 0; i < stars.size(); ++i) {
                Host::Image* star = stars[i].Get();
                if (!star) continue;
                // Only the first three images are switched by the count: 2 stars turn on images 0
                // and 1 and turn off 2. Later entries keep their active state and just get the
                // fill.
                if (i < 3) {
                    const bool active = wantedComp.Stars > static_cast<int>(i);
                    if (star->Object().ActiveSelf() != active) star->Object().SetActive(active);
                }
                star->SetFillAmount(fill);
            }
        }
    } else {
        for (const auto& star : stars) SetStar(star, false, 1.0f);
    }
    // ActiveSelf equal to disabled means the holder is in the wrong state, so SetActive is called
    // only on a change. With no wanted level the holder stays on and just its stars are off.
    if (Host::SceneObject* holder = starsObject.Get(); holder && holder->ActiveSelf() == disabled)
        holder->SetActive(!disabled);
}

Host::Routine WantedLevelPanel::OnWanted() {
    if (Host::UIAnimator* anim = animator.Get()) anim->SetTrigger(Host::UIAnimator::StringToHash(WantedTrigger));
    co_await Host::NextFrame{};
    UISound::Post(*this, UISound::UI_WANTEDSTAR);
    for (const auto& handle : starAnimations)
        if (Host::TweenAnimation* tween = handle.Get()) {
            // Rewinding first makes a tween that has already run play from its start again.
            tween->Rewind();
            tween->Play();
        }
}

} // namespace Kestrine
