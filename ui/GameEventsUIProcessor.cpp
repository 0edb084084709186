/*
 * Initialize looks up the event bus and the window provider and subscribes two handlers that
 * capture this. Each handler asks the provider for its window and passes true so the others are
 * hidden. The destructor disposes the subscriptions.
 */
#include "ui/GameEventsUIProcessor.h"

#include "core/events/EventBus.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GameOverScreenUIWindow.h"
#include "ui/windows/QuestFailedScreenUIWindow.h"

namespace Kestrine {

GameEventsUIProcessor::~GameEventsUIProcessor() {
    for (auto& handle : _subscriptions) handle->Dispose();
}

void GameEventsUIProcessor::Initialize() {
    EventBus* bus = nullptr;
    ServiceLocator::TryGet(bus);
    ServiceLocator::TryGet(_windowsProvider);
    // Without a bus there is nothing to subscribe to, and the events open no windows.
    if (!bus) return;
    _subscriptions.push_back(bus->SubSingleton<GameOverEvent>([this](GameOverEvent e) { HandleGameOver(e); }));
    _subscriptions.push_back(bus->SubSingleton<QuestFailedEvent>([this](QuestFailedEvent) { OnQuestFailed(); }));
}

void GameEventsUIProcessor::HandleGameOver(const GameOverEvent& e) {
    // Initialize may have found no provider, so the current instance is asked for at the time of
    // the event. With neither, the event is dropped.
    UIWindowsProvider* provider = _windowsProvider ? _windowsProvider : UIWindowsProvider::Instance();
    if (provider)
        provider->ShowWindowSafe<GameOverScreenUIWindow>(
            true, std::make_shared<GameOverScreenUIWindow::WindowParameters>(e.Wasted));
}

void GameEventsUIProcessor::OnQuestFailed() {
    UIWindowsProvider* provider = _windowsProvider ? _windowsProvider : UIWindowsProvider::Instance();
    if (provider) provider->ShowWindowSafe<QuestFailedScreenUIWindow>(true);
}

} // namespace Kestrine
