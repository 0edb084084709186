/*
 * Mirrors the car theft state into the HUD by polling: Update reads the theft components and
 * switches the marks to match. Bus events work beside it: entering a car hides back and the
 * progress image at once, while district and wanted events go through Enqueue. ShowEvent starts a
 * routine that shows one banner, waits and hides it. Awake has to run first, as it finds the
 * world, the bus and the theft filter.
 */
#include "ui/hud/OutCarPanel.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"
#include "core/utils/CompositeFormat.h"
#include "host/ecs/World.h"
#include "host/scene/SceneObject.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Inc;

// Copies the scene references only. The subscriptions cannot be copied and capture the original's
// this, so a copy starts without any and makes its own in Awake.
OutCarPanel::OutCarPanel(const OutCarPanel& other)
    : Host::Behaviour(other), back(other.back), progressImage(other.progressImage), blockedImage(other.blockedImage),
      districtGo(other.districtGo), districtText(other.districtText), wantedGo(other.wantedGo) {}

namespace {

void SetActiveIfDiffers(Host::SceneObject* object, bool active) {
    if (object && object->ActiveSelf() != active) object->SetActive(active);
}

} // namespace

void OutCarPanel::Awake() {
    ServiceLocator::TryGet(_world);
    ServiceLocator::TryGet(_eventBus);
    _queue.reserve(3);
    if (_world) _theftFilter = &_world->GetFilter<Inc<CarTheftProcessComp>>();
    if (!_eventBus) return;
    _disposables.push_back(_eventBus->SubSingleton<InCarEvent>([this](InCarEvent) {
        if (Host::Image* image = progressImage.Get()) image->Object().SetActive(false);
        if (Host::SceneObject* backGo = back.Get()) backGo->SetActive(false);
    }));
    _disposables.push_back(_eventBus->SubSingleton<PlayerDistrictChangedEvent>(
        [this](PlayerDistrictChangedEvent) { Enqueue(EventType::District); }));
    _disposables.push_back(_eventBus->SubSingleton<PlayerWantedEvent>([this](PlayerWantedEvent e) {
        // Only the step up from no stars asks for the banner: Before 0 queues it, Before 1 does
        // not.
        if (e.Before == 0) Enqueue(EventType::Wanted);
    }));
}

void OutCarPanel::OnDestroy() {
    // The handlers capture this, so they must be cancelled before the panel is gone.
    for (auto& handle : _disposables) handle->Dispose();
    _disposables.clear();
}

void OutCarPanel::Enqueue(EventType type) {
    if (std::find(_queue.begin(), _queue.end(), type) == _queue.end()) _queue.push_back(type);
}

void OutCarPanel::Update() {
    bool blocked = false;
    if (_theftFilter && _world) {
        auto& thefts = _world->GetPool<CarTheftProcessComp>();
        // With no theft under way blocked stays false; with several, the last one visited decides.
        for (Host::Ecs::Entity e : *_theftFilter) blocked = thefts.Get(e).Blocked;
    }
    SetActiveIfDiffers(back.Get(), blocked);
    if (Host::Image* image = blockedImage.Get()) SetActiveIfDiffers(&image->Object(), blocked);
    if (Host::Image* image = progressImage.Get(); image && image->Object().ActiveSelf())
        image->Object().SetActive(false);
}

void OutCarPanel::ShowEvent(EventType type) {
    if (type == EventType::Wanted) {
        StartRoutine(ShowWanted());
    } else if (type == EventType::District) {
        if (!_world) return;
        auto& players = _world->GetFilter<Inc<PlayerComp, InDistrictComp>>();
        // Without a player in a district there is nothing to name, so no routine starts.
        if (players.GetEntitiesCount() == 0) return;
        StartRoutine(ShowDistrict(_world->GetPool<InDistrictComp>().Get(*players.begin()).district));
    } else {
        _queueBusy = false;
    }
}

Host::Routine OutCarPanel::ShowWanted() {
    if (Host::SceneObject* go = wantedGo.Get()) go->SetActive(true);
    co_await Host::RealSeconds{2.0f};
    // The handle is looked up again because the object may have been destroyed during the wait.
    if (Host::SceneObject* go = wantedGo.Get()) go->SetActive(false);
    _queueBusy = false;
}

Host::Routine OutCarPanel::ShowDistrict(District district) {
    const char* name = Host::EnumToName(district);
    // A value with no known name gives null, which is shown as "Undefined".
    if (Host::Text* text = districtText.Get()) text->SetText(CompositeFormat("{0}", {name ? name : "Undefined"}));
    if (Host::SceneObject* go = districtGo.Get()) go->SetActive(true);
    co_await Host::RealSeconds{2.0f};
    if (Host::SceneObject* go = districtGo.Get()) go->SetActive(false);
    _queueBusy = false;
}

} // namespace Kestrine
