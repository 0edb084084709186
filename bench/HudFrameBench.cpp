// The HUD's frame: the gameplay window of the content over a small game
// (world, bus, player), its per-frame panels (the on-foot panel's theft
// mark, the wanted stars) and 20 running tweens, with the allocations each
// frame makes. Beside it, its rival: the same frame refreshing every panel
// each frame (texts formatted, bars set), as a HUD without events would.
#include "CountingNew.h"
#include "characters/health/HealthComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerSaveData.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEventOrders.h"
#include "core/runner/ServiceLocator.h"
#include "host/content/Resources.h"
#include "host/render/RegisterRender.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/tween/TweenAnimation.h"
#include "host/ui/Screen.h"
#include "ui/RegisterUI.h"
#include "ui/UIWindowsProvider.h"
#include "ui/battle/BattlePanel.h"
#include "ui/hud/HudPanel.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "vehicles/wanted/WantedComps.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

using namespace Kestrine;

constexpr double kFrame = 1.0 / 60.0;
constexpr int kTweens = 20;

// Runs the attached ECS group from LateUpdate, so every engine frame also drives the event bus.
// Group is borrowed, not owned, and is assigned only after AddBehaviour returns, hence the null
// check.
class FrameEnd : public Host::Behaviour {
public:
    Host::Ecs::Systems* Group = nullptr;
    void LateUpdate() override {
        if (Group) Group->Run();
    }
};

// Member order matters, because members are built top to bottom and destroyed in reverse: registry
// and engine must exist before resources, world before frameEnd, and saveData before
// playerService.
struct Hud {
    Host::BehaviourRegistry registry;
    Host::Engine engine;
    Host::Resources resources;
    Host::Ecs::World world;
    EventBus bus{8, 8};
    Host::Ecs::Systems frameEnd{world};
    GameConfig gameConfig;
    PlayerSaveData saveData;
    PlayerService playerService{saveData};
    HudPanel* hud = nullptr;
    BattlePanel* battle = nullptr;
    std::shared_ptr<GunConfig> gun = std::make_shared<GunConfig>();

    // The comma expression fills the registry before handing it to Resources, so the behaviour
    // types are known by the time any template is loaded.
    Hud() : resources(engine.GetScene(), Host::ContentRoot(KESTRINE_CONTENT_DIR), (RegisterAll(registry), registry)) {
        // The locator is static state that outlives a Hud, and it is given pointers to this
        // object's members below. Clearing it here and in the destructor keeps one run's pointers
        // from reaching the next.
        ServiceLocator::Clear();
        Host::Screen::SetSize(1920, 1080);
        // If the config does not load, gameConfig keeps its default values and the set-up goes on.
        if (auto loaded = resources.LoadConfig<GameConfig>("Configs/GameConfig")) gameConfig = *loaded;
        ServiceLocator::Reg<Host::Ecs::World>(&world);
        ServiceLocator::Reg<EventBus>(&bus);
        ServiceLocator::Reg<GameConfig>(&gameConfig);
        ServiceLocator::Reg<PlayerService>(&playerService);
        auto invoke = bus.NewInvokeSystem();
        RegisterDispatchedEvents(*invoke);
        auto destroy = bus.GetDestroyEventsSystem(16);
        RegisterDeletedEvents(*destroy);
        // Invoke is added ahead of destroy, so that events are handed to their listeners before
        // they are deleted.
        frameEnd.Add(std::move(invoke)).Add(std::move(destroy));
        frameEnd.Init();
        engine.GetScene().CreateObject("[Frame end]").AddBehaviour<FrameEnd>().Group = &frameEnd;

        const auto player = world.NewEntity();
        world.GetPool<PlayerComp>().Add(player);
        auto& health = world.GetPool<HealthComp>().Add(player);
        health.health = health.maxHealth = 100;
        gun->category = GunCategory::Light;
        gun->gunClipSize = 12;
        gun->gunAmmoSize = 48;
        auto& holder = world.GetPool<GunHolderComp>().Add(player);
        // The holder shares this config with the Hud, so the rival passes BattlePanel the same gun
        // the player carries.
        holder.gunConfig = gun;
        holder.inClip = 6;
        holder.inAmmo = 20;
        auto& wanted = world.GetPool<WantedComp>().Add(player);
        wanted.Stars = 2;
        wanted.ResetTime = 3;

        // UIRoot is instantiated before the provider is fetched, since the result of Instance() is
        // used straight away.
        engine.GetScene().Instantiate(*resources.LoadTemplate("UISystem/UIRoot").Get());
        UIWindowsProvider* provider = UIWindowsProvider::Instance();
        provider->SetResources(resources);
        GamePlayUIWindow* window = provider->ShowWindowSafe<GamePlayUIWindow>(true);
        // Thirty frames, half a second of game time, pass before the panels are looked up.
        for (int i = 0; i < 30; ++i) engine.RunFrame(kFrame);
        hud = window->Object().GetBehaviourInChildren<HudPanel>(true);
        battle = window->Object().GetBehaviourInChildren<BattlePanel>(true);
        // Twenty endless tweens on the HUD's elements.
        auto targets = window->Object().GetBehavioursInChildren<Host::Graphic>(false);
        // Targets are reused in turn: with 8 graphics, tween 8 lands on target 0 again. The empty
        // check also keeps the modulo from dividing by zero.
        for (int i = 0; i < kTweens && !targets.empty(); ++i) {
            auto& tween =
                targets[static_cast<size_t>(i) % targets.size()]->Object().AddBehaviour<Host::TweenAnimation>();
            tween.property = Host::TweenProperty::Scale;
            tween.from = Host::Vector4(1.0f);
            tween.to = Host::Vector4(1.1f);
            // At 60 frames a second one pass lasts 42 frames.
            tween.duration = 0.7f;
            tween.loops = -1;
            tween.Restart();
        }
        for (int i = 0; i < 5; ++i) engine.RunFrame(kFrame); // warm-up: every path taken once
    }
    ~Hud() {
        // The engine shuts down while the services are still registered and the members still
        // alive.
        engine.Shutdown();
        ServiceLocator::Clear();
        Host::Screen::Reset();
    }
    // Static because the constructor calls it while the members after registry are still unbuilt.
    static void RegisterAll(Host::BehaviourRegistry& into) {
        RegisterUI(into);
        Host::RegisterRenderBehaviours(into);
    }
};

template <class Frame>
void RunFrames(benchmark::State& state, Hud& hud, Frame&& frame) {
    // Read once the Hud is complete, so its set-up allocations are left out. The count covers both
    // frame() and the engine's frame: 1200 allocations over 600 frames report 2.
    const long before = g_allocations.load();
    long frames = 0;
    for (auto _ : state) {
        frame();
        hud.engine.RunFrame(kFrame);
        ++frames;
    }
    const long allocations = g_allocations.load() - before;
    state.counters["allocations_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0.0);
}

void BM_HudFrame(benchmark::State& state) {
    Hud hud;
    // The empty callable leaves just the engine's frame in the loop.
    RunFrames(state, hud, [] {});
}
BENCHMARK(BM_HudFrame)->Unit(benchmark::kMicrosecond);

// The rival: every panel refreshed each frame.
void BM_HudFrameRefreshingEveryPanel(benchmark::State& state) {
    Hud hud;
    RunFrames(state, hud, [&hud] {
        // These refreshes come on top of the normal engine frame, which RunFrames still runs after
        // them.
        hud.hud->FillValues(false);
        hud.battle->UpdateUi(hud.gun.get());
    });
}
BENCHMARK(BM_HudFrameRefreshingEveryPanel)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
