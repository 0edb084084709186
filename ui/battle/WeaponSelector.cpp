/*
 * Ties the gun slots together: it refreshes them, gathers their needRefill flags into one
 * refill-all offer and passes a slot's selection on through its own Selected event. Awake listens
 * to the slots before the first refresh. A refill is only requested here, as a bus event sent
 * after a viewed advertisement.
 */
#include "ui/battle/WeaponSelector.h"

#include "core/ads/IAdsService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "host/log/Log.h"
#include "host/scene/SceneObject.h"
#include "ui/battle/BattlePanel.h"

namespace Kestrine {

// Listeners are not copied, and those added in Awake capture this, so a copy must attach its own
// to the slots it refers to.
WeaponSelector::WeaponSelector(const WeaponSelector& other)
    : Host::Behaviour(other), gunSlots(other.gunSlots), adsRefillAll(other.adsRefillAll),
      ticketsRefillAll(other.ticketsRefillAll), canRefillObjects(other.canRefillObjects) {}

void WeaponSelector::Awake() {
    ServiceLocator::TryGet(_eventBus);
    for (const auto& handle : gunSlots)
        if (GunSlot* slot = handle.Get()) slot->Selected.AddListener([this](const GunConfig* c) { SlotSelected(c); });
    UpdateUi();
}

void WeaponSelector::UpdateUi() {
    if (!IsActiveAndEnabled()) return;
    bool any = false;
    for (const auto& handle : gunSlots)
        if (GunSlot* slot = handle.Get()) {
            // The refresh comes first because it recomputes needRefill. It is also kept out of the
            // "any" expression, whose short circuit would skip the slots after the first one in
            // need.
            slot->UpdateUi();
            any = any || slot->needRefill;
        }
    GunSlot::SetActive(canRefillObjects, any);
    const int tickets = TicketCount();
    if (Host::SceneObject* object = ticketsRefillAll.Get()) object->SetActive(tickets > 0);
    if (Host::SceneObject* object = adsRefillAll.Get()) object->SetActive(tickets <= 0);
}

void WeaponSelector::SlotSelected(const GunConfig* config) {
    // Passes the choice on first, then mutes the whole row, including the slot that was pressed.
    Selected.Invoke(config);
    for (const auto& handle : gunSlots)
        if (GunSlot* slot = handle.Get()) slot->Muted(true);
}

void WeaponSelector::RefillAll(bool useTickets) {
    if (useTickets) {
        // Tickets come with the items service; until then there are none to spend.
        Host::Log::Info("Refill all: no ticket to spend");
        return;
    }
    IAdsService* ads = nullptr;
    if (!ServiceLocator::TryGet(ads) || !ads) {
        Host::Log::Error("WeaponSelector: no advertisement service");
        return;
    }
    ads->ShowRewarded(
        [bus = _eventBus](EAdViewResult result) {
            // BattlePanel sends the same event without touching this flag; setting it marks the
            // request as one for all guns.
            if (result == EAdViewResult::Viewed && bus) bus->NewEventSingleton<RefillAmmoEvent>().RefillAll = true;
        },
        EAdPlacement::RewardedRefillAmmo);
}

bool WeaponSelector::OnMessage(std::string_view name, const std::any&) {
    if (name == "RefillAllTickets")
        RefillAll(true);
    else if (name == "RefillAllAds")
        RefillAll(false);
    else
        return false;
    return true;
}

} // namespace Kestrine
