// The HUD while the player is on foot: marks a blocked car theft every
// frame, and keeps the district and wanted banners' queue. Nothing takes
// entries off the queue, so the banners stay dormant; it holds at most one
// entry per type, so it cannot grow.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/ui/Image.h"
#include "host/ui/Text.h"
#include "vehicles/districts/DistrictComps.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Host::Ecs {
class World;
class Filter;
} // namespace Host::Ecs

namespace Kestrine {

class EventBus;

class OutCarPanel : public Host::Behaviour {
public:
    enum class EventType : int32_t { Undefined = 0, District = 1, LevelUp = 2, Wanted = 3 };

    Host::ObjectHandle back;
    Host::ComponentHandle<Host::Image> progressImage;
    Host::ComponentHandle<Host::Image> blockedImage;
    Host::ObjectHandle districtGo;
    Host::ComponentHandle<Host::Text> districtText;
    Host::ObjectHandle wantedGo;

    template <class V>
    void Fields(V& v) {
        v("back", back);
        v("progressImage", progressImage);
        v("blockedImage", blockedImage);
        v("districtGo", districtGo);
        v("districtText", districtText);
        v("wantedGo", wantedGo);
    }

    OutCarPanel() = default;
    OutCarPanel(const OutCarPanel& other);

    void ShowEvent(EventType type);
    const std::vector<EventType>& Queue() const { return _queue; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Enqueue(EventType type);
    Host::Routine ShowDistrict(District district);
    Host::Routine ShowWanted();

    std::vector<std::unique_ptr<IDisposable>> _disposables;
    EventBus* _eventBus = nullptr;
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _theftFilter = nullptr;
    std::vector<EventType> _queue; // first in, first out; one entry per type
    bool _queueBusy = false;
};

} // namespace Kestrine
