// The weapon on the HUD: the gun's picture or a bare hand, the ammunition
// left and the clip's fill, a refill offer once the gun is empty (a ticket
// when the player has one, else an advertisement), and the way into the gun
// selector. Refreshed when created and on every GunDataUpdatedEvent.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/Image.h"
#include "host/ui/Text.h"

#include <any>
#include <memory>
#include <string_view>
#include <vector>

namespace Host::Ecs {
class World;
class Filter;
} // namespace Host::Ecs

namespace Kestrine {

class EventBus;
class PlayerService;
struct GunConfig;

class BattlePanel : public Host::Behaviour {
public:
    Host::ComponentHandle<Host::Image> gunImage;
    Host::ComponentHandle<Host::Image> handImage;
    Host::ComponentHandle<Host::Image> clipSlider;
    Host::ObjectHandle sliderObject;
    Host::ComponentHandle<Host::Text> ammoLabel;
    Host::ObjectHandle ammoInfinite;
    Host::ObjectHandle adsRefill;
    Host::ObjectHandle ticketsRefill;

    template <class V>
    void Fields(V& v) {
        v("gunImage", gunImage);
        v("handImage", handImage);
        v("clipSlider", clipSlider);
        v("sliderObject", sliderObject);
        v("ammoLabel", ammoLabel);
        v("ammoInfinite", ammoInfinite);
        v("adsRefill", adsRefill);
        v("ticketsRefill", ticketsRefill);
    }

    BattlePanel() = default;
    BattlePanel(const BattlePanel& other);

    // No gun (null): the bare hand only.
    void UpdateUi(const GunConfig* config);
    void OpenGunSelector();
    void AdsRefill();
    void TicketRefill();
    void Close();

    void Awake() override;
    void OnDestroy() override;
    bool OnMessage(std::string_view name, const std::any& argument) override;

private:
    EventBus* _eventBus = nullptr;
    Host::Ecs::World* _world = nullptr;
    PlayerService* _playerService = nullptr;
    Host::Ecs::Filter* _playerFilter = nullptr;
    std::vector<std::unique_ptr<IDisposable>> _disposables;
};

// Tickets the player holds; 0 until the items service exists.
int TicketCount();

} // namespace Kestrine
