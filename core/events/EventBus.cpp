/*
 * Sets up and empties the event bus, and makes the dispatch and deletion systems, which keep a
 * pointer to this bus and so must not run after it is gone.
 */
#include "core/events/EventBus.h"

namespace Kestrine {

EventBus::EventBus(int capacityEvents, int capacityEventsSingleton)
    : eventsWorld(std::make_unique<Host::Ecs::World>()) {
    singletonEntities.reserve(static_cast<size_t>(capacityEventsSingleton));
    cachedFilters.reserve(static_cast<size_t>(capacityEvents));
}

EventBus::~EventBus() = default;

void EventBus::Destroy() {
    // Slots and filters refer into the world, so they are forgotten before it goes.
    singletonEntities.clear();
    cachedFilters.clear();
    eventsWorld->Destroy();
}

std::unique_ptr<EventBus::InvokeSystem> EventBus::NewInvokeSystem() { return std::make_unique<InvokeSystem>(*this); }

std::unique_ptr<EventBus::DestroyEventsSystem> EventBus::GetDestroyEventsSystem(int capacity) {
    return std::make_unique<DestroyEventsSystem>(*this, capacity);
}

} // namespace Kestrine
