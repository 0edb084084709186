/*
 * Keeps one record of the game-over screens seen during a run and turns it into lines of the end
 * summary. A Render stage samples the windows provider and updates the record; the summary
 * callback formats that same record and adds the windows still showing when it is called. Both
 * callbacks share ownership of the record, so it stays alive while either is held.
 */
#include "ui/WindowsSummary.h"

#include "core/utils/CompositeFormat.h"
#include "host/scene/Engine.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GameOverScreenUIWindow.h"

#include <memory>
#include <string>
#include <vector>

namespace Kestrine {

namespace {

struct WindowsRecord {
    Host::ComponentHandle<UIWindowBase> lastScreen;
    int gameOvers = 0, wasted = 0;
    double shownAt = 0, leftAt = 0;
    GameOverScreenUIWindow::Exit exit = GameOverScreenUIWindow::Exit::None;
};

void Observe(WindowsRecord& record, Host::Engine& engine) {
    UIWindowsProvider* provider = UIWindowsProvider::Instance();
    if (!provider) return;
    const double now = engine.GetTime().TimeSinceStart();
    GameOverScreenUIWindow* screen = nullptr;
    if (provider->TryGetShowingWindow(screen) && screen) {
        const Host::ComponentHandle<Host::Behaviour> handle = screen->Handle();
        // The record stores a base-window handle, so the screen's own handle is rewrapped to that
        // type. Comparing the two counts a screen once, however many frames it stays up.
        const Host::ComponentHandle<UIWindowBase> typed(handle.GetScene(), handle.Index(), handle.Generation());
        if (!(typed == record.lastScreen)) {
            record.lastScreen = typed;
            ++record.gameOvers;
            if (screen->IsWasted()) ++record.wasted;
            record.shownAt = now;
            record.exit = GameOverScreenUIWindow::Exit::None;
        }
    }
    // Keeps the first exit seen: without this return, leftAt would move on with each later frame.
    if (record.exit != GameOverScreenUIWindow::Exit::None) return;
    // Goes through the stored handle, not the showing window, so an exit can still be read after
    // the screen stops showing. The downcast holds because lastScreen is set from a
    // GameOverScreenUIWindow alone.
    if (auto* last = static_cast<GameOverScreenUIWindow*>(record.lastScreen.Get());
        last && last->ExitTaken() != GameOverScreenUIWindow::Exit::None) {
        record.exit = last->ExitTaken();
        record.leftAt = now;
    }
}

const char* ExitName(GameOverScreenUIWindow::Exit exit) {
    switch (exit) {
    case GameOverScreenUIWindow::Exit::Continue:
        return "Continue";
    case GameOverScreenUIWindow::Exit::Resurrect:
        return "Resurrect";
    case GameOverScreenUIWindow::Exit::Pay:
        return "Pay";
    case GameOverScreenUIWindow::Exit::None:
        break;
    }
    return "";
}

void Summarise(const WindowsRecord& record, std::vector<std::string>& lines) {
    std::string line = CompositeFormat("Game over: {0} (wasted {1})", {record.gameOvers, record.wasted});
    // The time is that of the last screen: two screens at 10.0 and 31.4 give "Game over: 2 (wasted
    // 0) at 31.4 s".
    if (record.gameOvers > 0) line += CompositeFormat(" at {0:F1} s", {record.shownAt});
    if (record.exit != GameOverScreenUIWindow::Exit::None)
        line += CompositeFormat(", {0} at {1:F1} s", {ExitName(record.exit), record.leftAt});
    lines.push_back(line);
    std::string showing;
    if (UIWindowsProvider* provider = UIWindowsProvider::Instance())
        for (const auto& handle : provider->currentShowingWindows)
            if (UIWindowBase* window = handle.Get()) showing += (showing.empty() ? "" : ", ") + window->Type().name;
    lines.push_back("Windows: " + (showing.empty() ? std::string("none") : showing) + " showing");
}

} // namespace

void AddWindowsSummary(Host::Engine& engine) {
    auto record = std::make_shared<WindowsRecord>();
    engine.AddStage(Host::FramePhase::Render, "windows record",
                    [record](Host::Engine& running) { Observe(*record, running); });
    engine.AddSummaryProvider([record](std::vector<std::string>& lines) { Summarise(*record, lines); });
}

} // namespace Kestrine
