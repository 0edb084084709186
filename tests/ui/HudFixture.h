// The game's window templates over a small game: the services the windows
// take from the locator (world, event bus, player, configs, the window
// provider, the ad service over a scripted kit), recorded sound, the
// interface root of the content, and the end of each frame as the systems
// runner has it (events handed to subscribers, then ended). Events raised
// between frames reach the windows at the next frame's end.
#pragma once

#include "characters/player/PlayerComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerSaveData.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEventOrders.h"
#include "core/restrictions/PlayerLevelRestriction.h"
#include "core/restrictions/RestrictionsProcessor.h"
#include "core/runner/ServiceLocator.h"
#include "host/audio/RecordingAudio.h"
#include "host/content/Resources.h"
#include "host/kit/ScriptedOmbrix.h"
#include "host/log/Log.h"
#include "host/render/RegisterRender.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/ui/Screen.h"
#include "host/ui/UIDriver.h"
#include "services/ads/AdsService.h"
#include "services/ads/InterstitialsModeProvider.h"
#include "ui/RegisterUI.h"
#include "ui/UIWindowsProvider.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Kestrine::Testing {

// Builds a small game around the window templates and runs it frame by frame. SetUp fills the
// service locator, hooks the scripted kit into the input phase and the event systems into the end
// of the frame, then creates the interface root, from which the window provider comes. Tests act
// through the world, the bus and the driver, and call Frame or RunSeconds to let the windows
// react. The behaviour registry is built once and shared by all fixtures of the process.
inline Host::BehaviourRegistry& UIRegistry() {
    static Host::BehaviourRegistry registry = [] {
        Host::BehaviourRegistry made;
        RegisterUI(made);
        Host::RegisterRenderBehaviours(made);
        return made;
    }();
    return registry;
}

// Runs the given systems in LateUpdate, after the frame's ordinary updates. It doesn't own the
// group, and does nothing while none is set.
class FrameEndDriver : public Host::Behaviour {
public:
    Host::Ecs::Systems* Group = nullptr;
    void LateUpdate() override {
        if (Group) Group->Run();
    }
};

class HudFixture : public testing::Test {
protected:
    HudFixture() : HudFixture(KESTRINE_CONTENT_DIR) {}
    // The content folder is fixed here, since the resources are built before SetUp.
    explicit HudFixture(const std::string& contentDir)
        : resources(engine.GetScene(), Host::ContentRoot(contentDir), UIRegistry()) {}

    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr const char* kWindows = "UI/Windows/";

    void SetUp() override {
        // The locator and the screen are global, so whatever an earlier test left in them is
        // cleared first.
        ServiceLocator::Clear();
        Host::Screen::Reset();
        Host::Screen::SetSize(1920, 1080);
        auto loaded = resources.LoadConfig<GameConfig>("Configs/GameConfig");
        ASSERT_NE(loaded, nullptr);
        // A copy, so a test can change its values without touching the loaded config.
        gameConfig = *loaded;
        ServiceLocator::Reg<Host::Ecs::World>(&world);
        ServiceLocator::Reg<EventBus>(&bus);
        ServiceLocator::Reg<GameConfig>(&gameConfig);
        ServiceLocator::Reg<PlayerService>(&playerService);
        restrictions.SetInitialProcessors(
            {[this] { return std::make_shared<PlayerLevelRestriction::Processor>(playerService); }});
        ServiceLocator::Reg<RestrictionsProcessor>(&restrictions);
        audio.Attach(engine);
        ads = std::make_unique<AdsService>(kit, engine.GetScene());
        ServiceLocator::Reg<IAdsService>(ads.get());
        mode = std::make_unique<InterstitialsModeProvider>(kit, engine.GetScene());
        ServiceLocator::Reg<InterstitialsModeProvider>(mode.get());
        // Ticks by unscaled time, so advertisements still run their course when the game's time
        // scale is zero.
        engine.AddStage(Host::FramePhase::Input, "kit",
                        [this](Host::Engine& e) { kit.Tick(e.GetTime().UnscaledDeltaTime()); });

        auto invoke = bus.NewInvokeSystem();
        RegisterDispatchedEvents(*invoke);
        auto destroy = bus.GetDestroyEventsSystem(16);
        RegisterDeletedEvents(*destroy);
        // Invoke must come before destroy: in the other order events would be gone before the
        // subscribers saw them.
        frameEnd.Add(std::move(invoke)).Add(std::move(destroy));
        frameEnd.Init();
        scene().CreateObject("[Frame end]").AddBehaviour<FrameEndDriver>().Group = &frameEnd;

        Host::SceneObject* root = resources.LoadTemplate("UISystem/UIRoot").Get();
        ASSERT_NE(root, nullptr);
        scene().Instantiate(*root);
        // Only available after the root is instantiated.
        provider = UIWindowsProvider::Instance();
        ASSERT_NE(provider, nullptr);
        provider->SetResources(resources);
        ServiceLocator::Reg<UIWindowsProvider>(provider);
        // Left until every service is registered, so that each can find the others.
        ServiceLocator::InitializeServices();
    }
    void TearDown() override {
        // The engine stops first, while the services its objects may use are still there.
        engine.Shutdown();
        ads.reset();
        ServiceLocator::Clear();
        Host::Screen::Reset();
    }

    Host::Ecs::Entity MakePlayer(float health = 100, float maxHealth = 100) {
        const Host::Ecs::Entity player = world.NewEntity();
        world.GetPool<PlayerComp>().Add(player);
        auto& hp = world.GetPool<HealthComp>().Add(player);
        hp.health = health;
        hp.maxHealth = maxHealth;
        return player;
    }
    template <class W>
    W* Show(bool hideOthers = true, std::shared_ptr<UIWindowParameters> parameters = nullptr) {
        W* window = provider->ShowWindowSafe<W>(hideOthers, std::move(parameters));
        RunSeconds(0.3); // past the show animation: touches are on
        return window;
    }
    void RunSeconds(double seconds) {
        // The cast drops fractions, so one frame is added to cover at least the time asked for:
        // 0.3 seconds is 18 frames at 60 per second.
        for (int i = 0; i < static_cast<int>(seconds / kFrame) + 1; ++i) engine.RunFrame(kFrame);
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine.RunFrame(kFrame);
    }
    template <class W>
    bool Showing() {
        W* window = nullptr;
        return provider->TryGetShowingWindow(window);
    }
    std::string Path(const std::string& window, const std::string& element) const {
        // An empty element gives the path of the window itself.
        return std::string(kWindows) + window + (element.empty() ? "" : "/" + element);
    }
    Host::Scene& scene() { return engine.GetScene(); }

    // Declaration order matters: resources and driver take the engine's scene, frameEnd takes the
    // world and playerService the save data, so each must follow what it uses. The ad services
    // come after the kit and are destroyed before it.
    Host::Engine engine;
    Host::Resources resources;
    Host::UIDriver driver{engine.GetScene()};
    Host::Ecs::World world;
    EventBus bus{8, 8};
    Host::Ecs::Systems frameEnd{world};
    GameConfig gameConfig;
    PlayerSaveData saveData;
    PlayerService playerService{saveData};
    RestrictionsProcessor restrictions;
    UIWindowsProvider* provider = nullptr;
    Host::RecordingAudio audio;
    Host::ScriptedOmbrix kit;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<InterstitialsModeProvider> mode;
};

} // namespace Kestrine::Testing
