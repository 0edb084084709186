// The frame's fixed event lists: which types the dispatch system hands out
// and the deletion system ends, in their orders.
#pragma once

#include "core/events/EventBus.h"

namespace Kestrine {

// 21 types: 20 singletons, then the one replicant.
void RegisterDispatchedEvents(EventBus::InvokeSystem& system);
// 30 types: 25 singletons, then 5 replicants. LeaveCarEvent, NoAmmoEvent,
// RobEvent and WantedEndEvent are ended by gameplay systems instead.
void RegisterDeletedEvents(EventBus::DestroyEventsSystem& system);

} // namespace Kestrine
