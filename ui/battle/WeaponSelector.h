// The gun selector's body: one slot per gun, and the refill-all offer
// while any gun's reserve is short. A selection mutes every slot, so no
// second press counts while the window closes.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/UIEvent.h"
#include "ui/battle/GunSlot.h"

#include <any>
#include <string_view>
#include <vector>

namespace Kestrine {

class EventBus;

class WeaponSelector : public Host::Behaviour {
public:
    std::vector<Host::ComponentHandle<GunSlot>> gunSlots;
    Host::ObjectHandle adsRefillAll;
    Host::ObjectHandle ticketsRefillAll;
    std::vector<Host::ObjectHandle> canRefillObjects;

    Host::UIEvent<const GunConfig*> Selected;

    template <class V>
    void Fields(V& v) {
        v("gunSlots", gunSlots);
        v("adsRefillAll", adsRefillAll);
        v("ticketsRefillAll", ticketsRefillAll);
        v("canRefillObjects", canRefillObjects);
    }

    WeaponSelector() = default;
    WeaponSelector(const WeaponSelector& other);

    void UpdateUi();
    void SlotSelected(const GunConfig* config);
    void RefillAll(bool useTickets);

    void Awake() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    EventBus* _eventBus = nullptr;
};

} // namespace Kestrine
