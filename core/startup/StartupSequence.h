// What start-up needs from the composition root: the services to register,
// in their order (the one table of them lives with the composition), and the
// steps done by subsystems that sit above the core (windows, the systems
// runner, sound). A step left empty is skipped and logged.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Host {
class Engine;
class Ombrix;
class Prefs;
class Resources;
class Scene;
} // namespace Host

namespace Kestrine {

class EnterPoint;
struct GameConfig;
class SceneConfig;

struct StartupContext {
    EnterPoint& enterPoint;
    Host::Scene& scene;
    Host::Resources* resources;
    Host::Ombrix& kit;        // the publisher's kit
    GameConfig& gameConfig;   // the run's copy: start-up and the debug menu change it
    SceneConfig* sceneConfig; // nullptr when the scene sets none
    std::vector<std::shared_ptr<void>>& owned;
    Host::Engine* engine; // the run's engine (quit hooks); nullptr in tests that run none

    // Keeps a service made during start-up alive for the rest of the process.
    template <class T>
    T& Keep(std::shared_ptr<T> service) {
        owned.push_back(service);
        return *service;
    }
};

struct StartupService {
    std::string name;
    std::function<void(StartupContext&)> setup; // creates and registers
};

struct StartupSequence {
    Host::Engine* engine = nullptr;
    Host::Resources* resources = nullptr;
    Host::Prefs* prefs = nullptr; // the device's store (the camera override); none: no override
    Host::Ombrix* kit = nullptr;  // the publisher's kit; none: start-up makes one with default settings
    std::vector<StartupService> services;

    // Shows the transition window; calls onShown once it is shown. Returns
    // false when no window could be shown (start-up then loads at once).
    std::function<bool(StartupContext&, std::function<void()> onShown)> showTransitionWindow;
    std::function<void(StartupContext&)> showGameplayWindow;
    std::function<void(StartupContext&, std::string_view soundEvent)> postSound;
    // Creates "[ECS Systems]" with the systems runner and starts it.
    std::function<void(StartupContext&)> createEcsSystems;
    // The publisher's kit reports it is ready; the kit's own flag unless set.
    std::function<bool()> isKitInitialized;

    // Everything start-up made that must outlive the start-up object.
    std::vector<std::shared_ptr<void>> owned;
};

} // namespace Kestrine
