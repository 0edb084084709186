// Turns the end-of-play events into their screens: a game over into the
// game-over screen, a failed quest into the quest-failed screen, each with
// every other window hidden. Subscribed for the whole run.
#pragma once

#include "core/events/GameEvents.h"
#include "core/runner/ServiceLocator.h"

#include <memory>
#include <vector>

namespace Kestrine {

class UIWindowsProvider;

class GameEventsUIProcessor : public IInitializableService {
public:
    GameEventsUIProcessor() = default;
    ~GameEventsUIProcessor() override;
    GameEventsUIProcessor(const GameEventsUIProcessor&) = delete;
    GameEventsUIProcessor& operator=(const GameEventsUIProcessor&) = delete;

    void Initialize() override;
    void HandleGameOver(const GameOverEvent& e);
    void OnQuestFailed();

private:
    UIWindowsProvider* _windowsProvider = nullptr;
    // Disposed with the processor, so the bus never calls a processor that is gone.
    std::vector<std::unique_ptr<IDisposable>> _subscriptions;
};

} // namespace Kestrine
