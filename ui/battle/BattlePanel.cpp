/*
 * Drives the weapon display from two sources: a gun's configuration decides which objects are
 * visible, and the player entity's GunHolderComp supplies the current counts. Awake finds the
 * services, fills the panel from the world and then subscribes to gun updates, which lead back to
 * UpdateUi. Button presses arrive by name in OnMessage and mostly become requests for other code:
 * components on new entities, or a refill event on the bus once an advertisement was viewed. A
 * missing service disables the action that needs it.
 */
#include "ui/battle/BattlePanel.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "core/ads/IAdsService.h"
#include "core/config/GunConfig.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "core/time/TimeComponents.h"
#include "host/ecs/World.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GunSelectorUiWindow.h"

#include <string>

namespace Kestrine {

using Host::Ecs::Inc;

// Copies the scene references and nothing else. Subscriptions capture the panel that made them and
// are held by unique_ptr, so a copy has to find its services and subscribe in its own Awake.
BattlePanel::BattlePanel(const BattlePanel& other)
    : Host::Behaviour(other), gunImage(other.gunImage), handImage(other.handImage), clipSlider(other.clipSlider),
      sliderObject(other.sliderObject), ammoLabel(other.ammoLabel), ammoInfinite(other.ammoInfinite),
      adsRefill(other.adsRefill), ticketsRefill(other.ticketsRefill) {}

int TicketCount() { return 0; }

namespace {

// Calls the object only on a real change, so a refresh that alters nothing does not switch it
// again.
void SetActive(Host::SceneObject* object, bool active) {
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

template <class T>
void SetActive(const Host::ComponentHandle<T>& handle, bool active) {
    if (T* behaviour = handle.Get()) SetActive(&behaviour->Object(), active);
}

} // namespace

void BattlePanel::Awake() {
    ServiceLocator::TryGet(_eventBus);
    ServiceLocator::TryGet(_world);
    ServiceLocator::TryGet(_playerService);
    if (_world) {
        _playerFilter = &_world->GetFilter<Inc<PlayerComp, GunHolderComp>>();
        auto& holders = _world->GetPool<GunHolderComp>();
        // The player may already hold a gun whose update event came before this panel existed, so
        // the first fill reads the world directly.
        for (Host::Ecs::Entity e : *_playerFilter) UpdateUi(holders.Get(e).gunConfig.get());
    }
    if (_eventBus)
        _disposables.push_back(_eventBus->SubSingleton<GunDataUpdatedEvent>(
            [this](const GunDataUpdatedEvent& e) { UpdateUi(e.GunConfig.get()); }));
}

void BattlePanel::OnDestroy() {
    // The subscriptions capture this; one left alive would call into a destroyed panel.
    for (auto& handle : _disposables) handle->Dispose();
    _disposables.clear();
}

void BattlePanel::UpdateUi(const GunConfig* config) {
    SetActive(sliderObject.Get(), false);
    if (!config) {
        SetActive(ammoLabel, false);
        SetActive(ammoInfinite.Get(), false);
        SetActive(gunImage, false);
        SetActive(handImage, true);
        SetActive(adsRefill.Get(), false);
        SetActive(ticketsRefill.Get(), false);
        return;
    }
    const int clip = config->gunClipSize;
    const int reserve = config->gunAmmoSize;
    // The reserve size picks the number or the infinity mark. Clip 30 with reserve 90 shows the
    // label, clip 30 with reserve 0 the mark, and clip 0 with reserve 0 neither, unless
    // forceShowAmmo asks for the mark.
    SetActive(ammoLabel, reserve > 0 && clip > 0);
    SetActive(ammoInfinite.Get(), reserve <= 0 && (clip > 0 || config->forceShowAmmo));
    if (Host::Image* image = gunImage.Get()) image->sprite = config->sprite.path;
    SetActive(gunImage, config->category != GunCategory::None);
    SetActive(handImage, config->category == GunCategory::None);
    // Has to return before the fill is worked out below, which divides by the clip size.
    if (clip <= 0) {
        SetActive(adsRefill.Get(), false);
        SetActive(ticketsRefill.Get(), false);
        return;
    }
    if (!_playerFilter || _playerFilter->GetEntitiesCount() == 0) return;
    const GunHolderComp& holder = _world->GetPool<GunHolderComp>().Get(*_playerFilter->begin());
    // The label adds clip and reserve while the fill covers the clip alone: 12 in a clip of 30
    // with 60 in reserve reads 72 at a fill of 0.4.
    if (Host::Text* label = ammoLabel.Get()) label->SetText(std::to_string(holder.inAmmo + holder.inClip));
    if (Host::Image* fill = clipSlider.Get())
        fill->SetFillAmount(static_cast<float>(holder.inClip) / static_cast<float>(clip));
    // Guns with an endless reserve (size 0) never count as empty. At most one of the two offers
    // shows, chosen by the ticket count.
    const bool empty = holder.inAmmo <= 0 && reserve > 0 && holder.inClip <= 0;
    const int tickets = TicketCount();
    SetActive(ticketsRefill.Get(), empty && tickets > 0);
    SetActive(adsRefill.Get(), empty && tickets <= 0);
}

void BattlePanel::OpenGunSelector() {
    if (UIWindowsProvider* provider = UIWindowsProvider::Instance())
        provider->ShowWindowSafe<GunSelectorUiWindow>(true);
    // Each press puts the block on a new entity, even when there was no provider to open the
    // window.
    if (_world) _world->GetPool<BlockForceAttackComp>().Add(_world->NewEntity()).Time = 1.0f;
}

void BattlePanel::AdsRefill() {
    IAdsService* ads = nullptr;
    if (!ServiceLocator::TryGet(ads) || !ads) {
        Host::Log::Error("BattlePanel: no advertisement service");
        return;
    }
    // The bus outlives every panel; the refill needs nothing of this one.
    ads->ShowRewarded(
        [bus = _eventBus](EAdViewResult result) {
            // Any result other than Viewed grants nothing. The bus pointer was copied when the
            // offer was pressed and is null if Awake found none.
            if (result == EAdViewResult::Viewed && bus) bus->NewEventSingleton<RefillAmmoEvent>();
        },
        EAdPlacement::RewardedRefillAmmo);
}

void BattlePanel::TicketRefill() {
    // Tickets come with the items service; until then there are none to spend.
    Host::Log::Info("Refill ammo: no ticket to spend");
}

void BattlePanel::Close() {
    if (!_world) return;
    auto& request = _world->GetPool<ChangeTimeSpeedComp>().Add(_world->NewEntity());
    // Goes back to the player's own base speed, which need not be 1; 1 is the fallback without a
    // player service.
    request.TimeScale = _playerService ? _playerService->baseTimeScale : 1.0f;
    request.ChangeSpeed = 1.0f;
}

bool BattlePanel::OnMessage(std::string_view name, const std::any&) {
    if (name == "OpenGunSelector")
        OpenGunSelector();
    else if (name == "AdsRefill")
        AdsRefill();
    else if (name == "TicketRefill")
        TicketRefill();
    else if (name == "Close")
        Close();
    else
        return false;
    return true;
}

} // namespace Kestrine
