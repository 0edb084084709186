/*
 * Drives the launch from Awake to the start of play through hooks that the start-up sequence
 * supplies. Awake prepares the configuration, the kit and the context, then registers the services
 * and asks for the transition window. Loading starts through OnTransitionShown, called by the
 * window or by Awake itself, and three flags make sure it starts once and after the sound is
 * silenced. From there a routine polls IsLoading and hands over to OnGameLoaded, which ends by
 * destroying this object.
 */
#include "core/startup/EnterPoint.h"

#include "core/camera/CameraRig.h"
#include "core/camera/CameraRigBuilder.h"
#include "core/camera/RemoteCameraConfigProvider.h"
#include "core/config/RemotePoliceConfigProvider.h"
#include "core/runner/ServiceLocator.h"
#include "host/content/Resources.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/prefs/Prefs.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <memory>
#include <stdexcept>

namespace Kestrine {

namespace {

void Step(std::string_view what) { Host::Log::Info("Start-up: " + std::string(what)); }

} // namespace

StartupSequence& EnterPoint::Sequence() const {
    // UseSequence has to be called before Awake, which reads the sequence first.
    if (!_sequence) throw std::logic_error("EnterPoint: no start-up sequence was given to the start-up object");
    return *_sequence;
}

void EnterPoint::Awake() {
    StartupSequence& sequence = Sequence();
    if (sequence.engine) sequence.engine->SetTargetFrameRate(60);

    std::shared_ptr<const GameConfig> loaded;
    if (sequence.resources && gameConfig.IsSet()) loaded = sequence.resources->LoadConfig<GameConfig>(gameConfig.path);
    if (!loaded)
        Host::Log::Error("EnterPoint: the game configuration \"" + gameConfig.path +
                         "\" did not load; the built-in defaults apply");
    // A copy of its own: start-up and the debug menu change it, the cached asset stays as read.
    _gameConfig = loaded ? std::make_shared<GameConfig>(*loaded) : std::make_shared<GameConfig>();
    _gameConfig->playerConfig.ValidateLevels();
    // Shared ownership keeps the configuration alive after this object destroys itself at the end
    // of loading.
    sequence.owned.push_back(_gameConfig);
    if (!sequence.kit) {
        auto kit = std::make_shared<Host::Ombrix>();
        // The sequence's kit is a plain pointer, so a kit made here is put in the owned list to
        // stay alive.
        sequence.owned.push_back(kit);
        sequence.kit = kit.get();
    }
    // Built after the configuration and the kit are settled, because it is made from both, and
    // before SetupServices, which hands it to each service.
    _context = std::make_unique<StartupContext>(StartupContext{*this, GetScene(), sequence.resources, *sequence.kit,
                                                               *_gameConfig, sceneConfig.Get(), sequence.owned,
                                                               sequence.engine});

    // The window may call back before showTransitionWindow returns. While this flag is set,
    // OnTransitionShown just records the call in _shown.
    _inAwake = true;
    SetupServices();

    Step("showing the transition window");
    bool waiting = false;
    if (sequence.showTransitionWindow)
        waiting = sequence.showTransitionWindow(*_context, [this] { OnTransitionShown(); });
    PostSound("MASTER_VOLUME_SILENCE");
    _inAwake = false;
    if (!waiting) {
        // Waiting for a window that never shows would hold the game on this screen for ever.
        Host::Log::Warning("Start-up: no transition window could be shown; loading goes on without it");
        OnTransitionShown();
    } else if (_shown) {
        OnTransitionShown();
    }
}

void EnterPoint::SetupServices() {
    for (const StartupService& service : Sequence().services) {
        Step("registering " + service.name);
        service.setup(*_context);
    }
}

void EnterPoint::OnTransitionShown() {
    _shown = true;
    // A second call, such as a late callback after Awake went on without the window, stops here.
    if (_inAwake || _loadingStarted) return; // the silence event goes out first
    _loadingStarted = true;
    StartRoutine(StartLoading());
}

Host::Routine EnterPoint::StartLoading() {
    Step("waiting for the publisher's kit");
    m_TimeoutTimer = 0;
    // The predicate also advances the timer, so it must be polled once per frame and not called
    // from elsewhere.
    co_await Host::WaitWhile{[this] { return IsLoading(); }};
    OnGameLoaded();
}

bool EnterPoint::IsLoading() {
    m_TimeoutTimer += GetTime().DeltaTime();
    // With a timeout of 5 and frames of 0.5, the tenth poll ends the wait. Time is tested before
    // the kit, so a kit that becomes ready on that same poll is still logged as a timeout; loading
    // goes on in both cases.
    if (m_TimeoutTimer >= timeout) {
        Host::Log::Warning("Initialization timeout");
        return false;
    }
    const auto& isReady = Sequence().isKitInitialized;
    if (isReady ? isReady() : _context->kit.IsInitialized()) {
        Host::Log::Info("Ombrix initialized");
        return false;
    }
    return true;
}

void EnterPoint::OnGameLoaded() {
    // The rig is registered and the police configuration settled before the services initialise,
    // so their Initialize can use both. The systems start after that, on initialised services.
    CreateCameraRig();
    LoadPoliceConfig();
    Step("initialising the services");
    ServiceLocator::InitializeServices();
    CreateEcsSystems();
    PostSound("MASTER_VOLUME_RESET");
    Step("showing the gameplay window");
    if (const auto& show = Sequence().showGameplayWindow)
        show(*_context);
    else
        Step("no gameplay window yet");
    Step("done");
    GetScene().Destroy(Object());
}

void EnterPoint::CreateCameraRig() {
    Step("building the camera rig");
    Host::Resources* resources = Sequence().resources;
    const CameraRigBuilder::TemplateLoader load = [resources](std::string_view path) {
        return resources ? resources->LoadTemplate(path) : Host::ObjectHandle();
    };
    // Owns the temporary store opened when the sequence has no preferences. It is declared before
    // the provider that uses it, so it is destroyed after it.
    std::unique_ptr<Host::Prefs> noStore;
    Host::Prefs* prefs = Sequence().prefs;
    if (!prefs) prefs = (noStore = Host::Prefs::Open(":memory:")).get();
    RemoteCameraConfigProvider provider(*prefs, _context->kit);
    CameraRig* rig =
        CameraRigBuilder::Build(GetScene(), provider, load, defaultCameraRigPrefab.path, _gameConfig->playerConfig);
    // Registered even when null: ServiceLocator::Get then returns null for the rig instead of
    // throwing.
    ServiceLocator::Reg<CameraRig>(rig);
    if (rig) Step("camera rig " + rig->Object().Name());
}

void EnterPoint::LoadPoliceConfig() {
    RemotePoliceConfigProvider provider(_context->kit);
    // The configuration passed here is the run's own copy, so the cached asset is not changed.
    if (ApplyRemotePoliceConfig(provider, _gameConfig->policeConfig)) {
        Step("the remote police configuration applies");
        return;
    }
    Step("the designers' police configuration applies");
    // The remote record is refused when short; the designers' one is kept
    // anyway, and its reads fall back to each table's last entry.
    const std::string why = RemotePoliceConfigProvider::WhyIncomplete(_gameConfig->policeConfig);
    if (!why.empty()) Host::Log::Error("The designers' police config is incomplete: " + why);
}

void EnterPoint::CreateEcsSystems() {
    Step("starting the systems runner");
    if (const auto& create = Sequence().createEcsSystems)
        create(*_context);
    else
        Step("no systems runner yet");
}

void EnterPoint::PostSound(std::string_view soundEvent) {
    // Without a sound hook the event is dropped silently, and start-up goes on.
    if (const auto& post = Sequence().postSound) post(*_context, soundEvent);
}

} // namespace Kestrine
