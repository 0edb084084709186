/*
 * Turns the button's "GoOut" message into a LeaveCarEvent on the event bus; with no bus the
 * message still counts as handled but raises nothing.
 */
#include "ui/hud/InCarPanel.h"

#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"

namespace Kestrine {

void InCarPanel::Awake() { ServiceLocator::TryGet(_eventBus); }

void InCarPanel::GoOut() {
    if (_eventBus) _eventBus->NewEventSingleton<LeaveCarEvent>();
}

bool InCarPanel::OnMessage(std::string_view name, const std::any&) {
    if (name != "GoOut") return false;
    GoOut();
    return true;
}

} // namespace Kestrine
