/*
 * Supplies what the start-up sequence needs from the game: the ordered list of services and the
 * callbacks that show windows, post sounds and create the systems. The service steps after haptics
 * publish their objects in the ServiceLocator, where the restriction checks and the frame's offers
 * look them up, so a step must come after those whose objects it needs at once.
 * MakeStartupSequence only assembles these functions; the work happens when they are called. Its
 * createEcsSystems callback completes a copy of the frame order and starts GameSystemsHost with
 * it.
 */
#include "app/StartupServices.h"

#include "app/GameFrameOrder.h"
#include "app/GameSystemsHost.h"
#include "app/SpawnProbe.h"
#include "characters/CharacterHost.h"
#include "characters/input/DynamicScreenStick.h"
#include "core/config/GameConfig.h"
#include "core/config/SceneConfig.h"
#include "core/data/PlayerDataProvider.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/restrictions/PlayerLevelRestriction.h"
#include "core/restrictions/RestrictionsProcessor.h"
#include "core/runner/ServiceLocator.h"
#include "core/startup/EnterPoint.h"
#include "host/audio/Audio.h"
#include "host/content/Resources.h"
#include "host/ecs/World.h"
#include "host/haptics/Haptics.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"
#include "host/random/IRandom.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/TrafficSimulation.h"
#include "services/AnalyticsPlayerData.h"
#include "services/AnalyticsTracker.h"
#include "services/ads/AdsService.h"
#include "services/ads/InterstitialsModeProvider.h"
#include "services/ads/RemoteAdsConfigProvider.h"
#include "services/settings/SettingsPlayerData.h"
#include "services/settings/VibrationsSettingsController.h"
#include "services/sound/SoundController.h"
#include "ui/GameEventsUIProcessor.h"
#include "ui/UIWindowsProvider.h"
#include "ui/windows/GamePlayUIWindow.h"
#include "ui/windows/TransitionScreenUIWindow.h"

namespace Kestrine {

namespace {

// The context owns the service and the locator holds a bare pointer, so the pointer is good only
// while the context keeps the object. T is deduced from the argument and is also the type under
// which the locator knows it.
template <class T>
T& Register(StartupContext& context, std::shared_ptr<T> service) {
    T& kept = context.Keep(std::move(service));
    ServiceLocator::Reg<T>(&kept);
    return kept;
}

void CreatePlayerService(StartupContext& context) {
    // LastCars and GunDatas start empty; the record comes from the provider.
    auto& record = PlayerDataProvider::Instance().GetPlayerDataByType<PlayerSaveData>();
    Register(context, std::make_shared<PlayerService>(record));
}

void CreateRestrictionsProcessor(StartupContext& context) {
    // The entries are factories, not processors, because PlayerService is registered by a later
    // step than this one. Calling Get directly here would come too early; the lambdas look it up
    // when they are invoked.
    auto processor = std::make_shared<RestrictionsProcessor>();
    // In this order: previous quest completed, quest completed (with the
    // quests), player level range, player level, quest active (with the quests).
    processor->SetInitialProcessors({
        [] { return std::make_shared<PlayerLevelRangeRestriction::Processor>(*ServiceLocator::Get<PlayerService>()); },
        [] { return std::make_shared<PlayerLevelRestriction::Processor>(*ServiceLocator::Get<PlayerService>()); },
    });
    Register(context, std::move(processor));
}

// The scene's sound controller, as its SceneConfig names it.
SoundController* SceneSoundController(StartupContext& context) {
    // Null covers a scene without a config, an unset field and a wrong type. Only the last is
    // logged here, since IsSet tells a filled reference from an empty one.
    if (!context.sceneConfig) return nullptr;
    auto* controller = dynamic_cast<SoundController*>(context.sceneConfig->soundController.Get());
    if (!controller && context.sceneConfig->soundController.IsSet())
        Host::Log::Error("Start-up: SceneConfig's soundController is not a SoundController");
    return controller;
}

void CreateAdsService(StartupContext& context) {
    auto ads = std::make_shared<AdsService>(context.kit, context.scene);
    // Register is not used because it would deduce AdsService; the service has to be found under
    // its interface, IAdsService.
    IAdsService& kept = context.Keep(std::shared_ptr<IAdsService>(ads));
    ServiceLocator::Reg<IAdsService>(&kept);
}

UIWindowsProvider* WindowsProvider(StartupContext& context) {
    UIWindowsProvider* provider = UIWindowsProvider::Instance();
    // Resources are handed over on every lookup, so whichever callback asks first, the provider
    // gets the context's resources before it is told to show a window.
    if (provider && context.resources) provider->SetResources(*context.resources);
    return provider;
}

} // namespace

std::vector<StartupService> StartupServices() {
    return {
        // The haptics facility is initialised first (not registered).
        {"haptics",
         [](StartupContext& c) {
             if (Host::Haptics* haptics = Host::Haptics::Find(c.scene)) haptics->Initialize();
         }},
        {"entity world", [](StartupContext& c) { Register(c, std::make_shared<Host::Ecs::World>()); }},
        {"EventBus", [](StartupContext& c) { Register(c, std::make_shared<EventBus>(8, 8)); }},
        // TimelineReferenceManager, SkipTrackDispatcher.
        {"DynamicScreenStick",
         [](StartupContext& c) {
             // The stick is part of the scene, so it is registered without Keep, which would make
             // the context its owner. The lookup sees what the scene holds at this moment; a stick
             // added later is not picked up.
             ServiceLocator::Reg<DynamicScreenStick>(c.scene.FindFirst<DynamicScreenStick>(true));
         }},
        {"GameEventsUIProcessor", [](StartupContext& c) { Register(c, std::make_shared<GameEventsUIProcessor>()); }},
        {"AnalyticsTracker",
         [](StartupContext& c) { Register(c, std::make_shared<AnalyticsTracker>(c.kit, nullptr, c.engine)); }},
        // TutorialController (gameConfig.TutorialConfig), ElementManager, CutscenePlayer.
        {"GameConfig", [](StartupContext& c) { ServiceLocator::Reg<GameConfig>(&c.gameConfig); }},
        {"SceneConfig",
         [](StartupContext& c) {
             if (!c.sceneConfig) Host::Log::Error("Start-up: the scene sets no SceneConfig");
             ServiceLocator::Reg<SceneConfig>(c.sceneConfig);
         }},
        {"SoundController", [](StartupContext& c) { ServiceLocator::Reg<SoundController>(SceneSoundController(c)); }},
        {"VibrationsSettingsController",
         [](StartupContext& c) {
             Register(c, std::make_shared<VibrationsSettingsController>(&SettingsPlayerData::Get(),
                                                                        Host::Haptics::Find(c.scene)));
         }},
        // QuestsPlayerData.
        {"UIWindowsProvider", [](StartupContext& c) { ServiceLocator::Reg<UIWindowsProvider>(WindowsProvider(c)); }},
        {"RestrictionsProcessor", CreateRestrictionsProcessor},
        // ItemsService (gameConfig.itemsConfig.itemsDef).
        {"IAdsService", CreateAdsService},
        {"PlayerService", CreatePlayerService},
        {"RemoteAdsConfigProvider",
         [](StartupContext& c) { Register(c, std::make_shared<RemoteAdsConfigProvider>(c.kit)); }},
        {"InterstitialsModeProvider",
         [](StartupContext& c) { Register(c, std::make_shared<InterstitialsModeProvider>(c.kit, c.scene)); }},
        // QuestsManager, QuestsRemoteConfigProvider.
    };
}

void RegisterPlayerDataClasses() {
    // TutorialsData comes first once it exists; PlayerPointsData,
    // LevelsPlayerData and QuestsPlayerData after the settings; PlayerItemsData
    // and AnalyticsPlayerData follow the player's record.
    InitPlayerData<SettingsPlayerData>();
    InitPlayerData<PlayerSaveData>();
    InitPlayerData<AnalyticsPlayerData>();
}

StartupSequence MakeStartupSequence(Host::Engine& engine, Host::Resources& resources,
                                    const EcsSystemsRegistry& systemsRegistry, Host::IRandom& random) {
    StartupSequence sequence;
    // The engine, resources, registry and random source are kept by pointer or reference and must
    // outlive the sequence. Its prefs and kit are not set here; the caller fills them in.
    sequence.engine = &engine;
    sequence.resources = &resources;
    sequence.services = StartupServices();

    sequence.showTransitionWindow = [](StartupContext& c, std::function<void()> onShown) {
        UIWindowsProvider* provider = WindowsProvider(c);
        // False means no window came up. Without a provider onShown has not been used at all, so
        // the result is what tells the caller not to wait for it.
        if (!provider) return false;
        auto parameters =
            std::make_shared<TransitionScreenUIWindow::TransitionScreenUIWindowParameters>(std::move(onShown));
        return provider->ShowWindowSafe<TransitionScreenUIWindow>(false, parameters) != nullptr;
    };
    sequence.postSound = [](StartupContext& c, std::string_view soundEvent) {
        // Skipped silently when no audio is attached to the scene; otherwise the event is posted
        // for the EnterPoint's object.
        if (Host::Audio* audio = Host::Audio::Find(c.scene))
            audio->PostEvent(soundEvent, c.enterPoint.Object().Handle());
    };
    sequence.showGameplayWindow = [](StartupContext& c) {
        if (UIWindowsProvider* provider = WindowsProvider(c)) provider->ShowWindowSafe<GamePlayUIWindow>(true);
    };
    sequence.createEcsSystems = [&engine, &systemsRegistry, &random](StartupContext& c) {
        // A copy, because the shared order is constant and what follows belongs to this run. The
        // added callbacks point at this engine, clock and random source, which a later run must
        // not inherit.
        EcsFrameOrder order = GameFrameOrder();
        Host::Time& time = engine.GetTime();
        order.FrameOffers.emplace_back([&time](Host::Ecs::Systems& systems) { systems.Inject(time); });
        order.FrameOffers.emplace_back([&random](Host::Ecs::Systems& systems) { systems.Inject(random); });
        // Haptics and physics are looked up now and offered by pointer, so they must already be
        // attached; when absent, no offer is added. The traffic simulation below is looked up only
        // when its offer runs.
        if (Host::Haptics* haptics = Host::Haptics::Find(engine.GetScene()))
            order.FrameOffers.emplace_back([haptics](Host::Ecs::Systems& systems) { systems.Inject(*haptics); });
        if (Host::PhysicsScene* physics = Host::PhysicsScene::Find(engine.GetScene()))
            order.FrameOffers.emplace_back([physics](Host::Ecs::Systems& systems) { systems.Inject(*physics); });
        // The world object's traffic package answers the cars' stop and continue.
        order.FrameOffers.emplace_back([&engine](Host::Ecs::Systems& systems) {
            if (auto* traffic = engine.GetScene().FindFirst<Host::TrafficSimulation>())
                systems.Inject<Host::TrafficControl>(*traffic);
        });
        // Both calls take the order by reference, so they have to come before it is moved into
        // StartUp below.
        if (c.resources) InstallSpawnProbe(engine, *c.resources, order);
        if (c.resources) OfferCharacterObjects(order, engine, *c.resources);
        order.FrameOffers.emplace_back(
            [kit = &c.kit](Host::Ecs::Systems& systems) { systems.Inject(kit->GameConfig()); });
        // Without a registered tracker the load is simply not reported.
        order.AfterStartUp.emplace_back([] {
            AnalyticsTracker* tracker = nullptr;
            if (ServiceLocator::TryGet(tracker)) tracker->TrackApplicationLoad();
        });
        // The end-of-run summary in GameComposition finds the systems by this same name.
        Host::SceneObject& object = c.scene.CreateObject(EcsSystemsRunner::kObjectName);
        object.AddBehaviour<GameSystemsHost>().StartUp(std::move(order), systemsRegistry);
    };
    return sequence;
}

} // namespace Kestrine
