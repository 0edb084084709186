/*
 * Wires the whole game into the host: GameComposition returns the command-line flags and a compose
 * callback that builds the long-lived parts, attaches them to the engine and registers the
 * behaviours. Settings and flag values are checked on the way, and a bad one ends compose with
 * AppExitBadInput. The order matters, because later steps take pointers to earlier ones: the store
 * comes before the player data, and the system registry and random source before the start-up
 * sequence. That sequence is handed to EnterPoint as the last step.
 */
#include "app/GameComposition.h"

#include "app/AdOverlay.h"
#include "app/GameFrameOrder.h"
#include "app/GameSystemsHost.h"
#include "app/StartupServices.h"
#include "characters/BattleSummary.h"
#include "characters/CharacterHost.h"
#include "characters/RegisterCharacters.h"
#include "core/RegisterCore.h"
#include "core/camera/RegisterCamera.h"
#include "core/data/PlayerDataProvider.h"
#include "core/runner/EcsSystemsRegistry.h"
#include "core/startup/EnterPoint.h"
#include "host/anim/Animator.h"
#include "host/anim/RegisterAnim.h"
#include "host/audio/OpenAlAudio.h"
#include "host/audio/RecordingAudio.h"
#include "host/desktop/DesktopComposition.h"
#include "host/haptics/Haptics.h"
#include "host/kit/Ombrix.h"
#include "host/log/Log.h"
#include "host/nav/RegisterNav.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/RegisterPhysics.h"
#include "host/prefs/Prefs.h"
#include "host/random/SeededRandom.h"
#include "host/traffic/RegisterTraffic.h"
#include "host/traffic/TrafficSummary.h"
#include "host/ui/RegisterUIToolkit.h"
#include "services/RegisterServices.h"
#include "services/buildinfo/AppBuildInfo.h"
#include "services/settings/SettingsPlayerData.h"
#include "services/sound/NpcSounds.h"
#include "services/sound/SoundIds.h"
#include "ui/RegisterUI.h"
#include "ui/WindowsSummary.h"
#include "vehicles/CarsSummary.h"
#include "vehicles/RegisterVehicles.h"
#include "vehicles/districts/DistrictSummary.h"
#include "vehicles/spawners/StreetLifeSummary.h"
#include "vehicles/wanted/WantedSummary.h"
#include "voxels/RegisterVoxels.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace {

// Owns what the run needs, while stages, callbacks and the start-up sequence hold raw pointers
// into it. Members are destroyed in reverse order of declaration, so the sequence goes before the
// registry, random source, kit and store it points to; keep that order when adding a member.
struct GameParts {
    std::shared_ptr<Host::Prefs> prefs;          // the device's store: saved records, the camera override
    std::unique_ptr<Host::Ombrix> kit;           // the publisher's kit, ticked every frame
    std::unique_ptr<Host::Audio> audio;          // the sound output, bound to the scene
    std::unique_ptr<Host::Haptics> haptics;      // presets: rumble in a window, log lines headless
    std::unique_ptr<Host::PhysicsScene> physics; // steps every frame of the run
    std::unique_ptr<Host::SeededRandom> random;  // the run's one random source (--seed)
    Kestrine::EcsSystemsRegistry systems;
    std::optional<Kestrine::StartupSequence> sequence;
};

} // namespace

namespace Kestrine {

namespace {

// Counts what is posted for the summary, names and all, keeping no call
// list; with a content root it also plays through the output device, or
// says why not and plays nothing.
std::unique_ptr<Host::Audio> MakeAudio(const Host::ContentRoot* device) {
    auto audio = std::make_unique<Host::RecordingAudio>();
    // A null device means no output is opened and calls are only recorded. A failed open is a
    // warning and not an error, so the run goes on with the recorder alone.
    if (device) {
        std::string error;
        if (auto output = Host::OpenAlAudio::Open(*device, "Sounds/SoundProject.json", error))
            audio->ForwardTo(std::move(output));
        else
            Host::Log::Warning("Sound: " + error + "; the game plays no sound");
    }
    audio->SetKeepCalls(false);
    audio->NameEvents(std::vector<std::string>(kSoundEventNames.begin(), kSoundEventNames.end()));
    // The setting is read when the note is asked for; at this point in compose the player data
    // classes are not registered yet.
    audio->SetSummaryNote([] { return SettingsPlayerData::Get().MuteMusic() ? "music muted" : "music on"; });
    return audio;
}

// The local kit's settings file: the flag's (which must load), else the
// content's own (a bad one logs and the defaults stay).
bool LoadKitSettings(const Host::AppOptions& options, const Host::Resources& resources, Host::Ombrix::Settings& kit) {
    // Returns false only when a file named by --kit-config fails to load. A missing or broken
    // Kit/LocalKit.json still returns true, so compose carries on.
    std::string error;
    if (options.Has("--kit-config")) {
        auto loaded = Host::Ombrix::LoadSettings(options.Value("--kit-config"), kit, error);
        if (!loaded) {
            Host::Log::Error("--kit-config " + options.Value("--kit-config") + ": " + error);
            return false;
        }
        kit = std::move(*loaded);
        return true;
    }
    if (auto file = resources.Root().ResolveFile("Kit/LocalKit.json"); file && std::filesystem::exists(*file)) {
        if (auto loaded = Host::Ombrix::LoadSettings(file->string(), kit, error))
            kit = std::move(*loaded);
        else
            Host::Log::Error("Kit/LocalKit.json: " + error + "; the kit's defaults are used");
    }
    return true;
}

} // namespace

Host::AppComposition GameComposition() {
    // The compose callback captures this pointer by value, so the parts live as long as the
    // callback or a copy of it does. The engine's stages hold raw pointers into them, so the
    // callback must outlive the run.
    auto parts = std::make_shared<GameParts>();
    Host::AppComposition composition;
    composition.flags = {
        {"--prefs", true, "key-value store file"},
        {"--kit-init-delay", true, "seconds until the publisher's kit reports it is initialised", true},
        {"--kit-never-init", false, "the publisher's kit never initialises"},
        {"--remote-config", true, "file of remote settings"},
        {"--kit-config", true, "the local kit's ads settings (default: Kit/LocalKit.json in the content)"},
        {"--sound", true, "sound output: \"device\" (the default in a window) or \"none\" (headless default)"},
        {"--analytics-log", true, "file the kit appends its analytics calls to, one JSON line each"},
        {"--input-script", true, "timed stick values, taps and keys for a headless run (host/input/ScriptedInput.h)"},
    };
    composition.compose = [parts](Host::AppContext& app) {
        const Host::AppOptions& options = app.options;
        parts->prefs = Host::Prefs::Open(Host::Prefs::ResolvePath(options.Value("--prefs")));
        Kestrine::PlayerDataProvider::UseStore(parts->prefs);
        Host::Ombrix::Settings kit;
        if (!LoadKitSettings(options, app.resources, kit)) return Host::AppExitBadInput;
        // From here the flags are laid over the file's settings. The log path, the
        // never-initialise switch and the remote config path are assigned even when their flag is
        // absent, so the flags alone decide them; the delay keeps the file's value unless its flag
        // is given. With 2 seconds in the file, --kit-init-delay 5 makes the setting 5, and
        // without the flag it stays 2.
        kit.analyticsLogPath = options.Value("--analytics-log");
        kit.neverInitialize = options.Has("--kit-never-init");
        if (options.Has("--kit-init-delay"))
            kit.initDelaySeconds = options.Number("--kit-init-delay", kit.initDelaySeconds);
        kit.remoteConfigPath = options.Value("--remote-config");
        // The settings' own build version wins: the app's build info is read only when that is
        // empty, and a missing build number leaves it empty.
        if (Kestrine::AppBuildInfo build; kit.buildVersion.empty() && Kestrine::AppBuildInfo::TryReadInfo(build))
            kit.buildVersion = build.BuildNumber.value_or("");
        parts->kit = std::make_unique<Host::Ombrix>(kit);
        // Unscaled time keeps the kit's delays running when the game slows or pauses its time
        // scale.
        app.engine.AddStage(Host::FramePhase::Input, "PublisherKit",
                            [k = parts->kit.get()](Host::Engine& e) { k->Tick(e.GetTime().UnscaledDeltaTime()); });
        // In a window a showing ad is an overlay the player may close early.
        if (!options.headless) {
            auto overlay = std::make_shared<Kestrine::AdOverlay>(*parts->kit);
            app.engine.AddStage(Host::FramePhase::Input, "AdOverlay",
                                [overlay](Host::Engine& e) { overlay->Update(e.GetScene()); });
        }

        // Without the flag the default follows the mode: a headless run gets "none", and MakeAudio
        // then receives null and opens no device.
        const std::string sound = options.Value("--sound", options.headless ? "none" : "device");
        if (sound != "none" && sound != "device") {
            Host::Log::Error("--sound " + sound + ": expected \"device\" or \"none\"");
            return Host::AppExitBadInput;
        }
        parts->audio = MakeAudio(sound == "device" ? &app.resources.Root() : nullptr);
        parts->audio->Attach(app.engine);
        if (options.headless)
            parts->haptics = std::make_unique<Host::LogHaptics>();
        else
            parts->haptics = std::make_unique<Host::GamepadHaptics>();
        parts->haptics->Attach(app.engine.GetScene());

        parts->physics = std::make_unique<Host::PhysicsScene>(app.engine);
        Host::RegisterPhysics(app.behaviours);
        Host::InstallPhysicsContent(*parts->physics, app.resources);
        Kestrine::RegisterCoreBehaviours(app.behaviours);
        Host::RegisterNav(app.behaviours);
        Host::RegisterAnim(app.behaviours);
        Kestrine::RegisterCharacterBehaviours(app.behaviours);
        Host::RegisterTrafficBehaviours(app.behaviours);
        Host::AddTrafficSummary(app.engine);
        Kestrine::RegisterVehicleBehaviours(app.behaviours);
        Kestrine::AddCarsSummary(app.engine);
        if (!Kestrine::InstallCharacterHost(app.engine, app.resources, options.Value("--input-script")))
            return Host::AppExitBadInput;
        Kestrine::RegisterCamera(app.behaviours);
        Host::RegisterUIToolkit(app.behaviours);
        Kestrine::RegisterUI(app.behaviours);
        Kestrine::RegisterServices(app.behaviours);
        Kestrine::AddWindowsSummary(app.engine);
        Kestrine::AddDistrictSummary(app.engine);
        VoxelEngine::RegisterVoxels(app.behaviours, app.resources);
        VoxelEngine::AddVoxelsSummary(app.engine);
        // Battle, street life and the wanted level, read from the frame's systems at the end of the run.
        app.engine.AddSummaryProvider([&scene = app.engine.GetScene()](std::vector<std::string>& lines) {
            // The systems object is created by the start-up sequence, so a run that ends earlier
            // has none. Each lookup passes null on, and the provider then adds no lines.
            const Host::SceneObject* object = scene.FindObject(Kestrine::EcsSystemsRunner::kObjectName, true);
            auto* host = object ? object->GetBehaviour<Kestrine::GameSystemsHost>() : nullptr;
            const Host::Ecs::Systems* systems = host ? host->Runner().GetSystems() : nullptr;
            if (!systems) return;
            Kestrine::SummariseBattle(*systems, lines);
            Kestrine::SummariseStreetLife(*systems, lines);
            Kestrine::SummariseWanted(*systems, lines);
        });
        Kestrine::RegisterGameSystems(parts->systems);
        Kestrine::RegisterPlayerDataClasses();
        // One generator serves the animators, the NPC sounds and the systems, so a given seed
        // repeats the run only while the draws come in the same order; an extra draw in one place
        // shifts the numbers for the others.
        parts->random = std::make_unique<Host::SeededRandom>(options.seed);
        // The animators' state behaviours pick their variants from the run's source.
        if (auto* animation = Host::AnimationModule::Find(app.engine.GetScene()))
            animation->StateBehaviours().SetRandom(parts->random.get());
        app.behaviours.Prepare<Kestrine::NpcSounds>(
            [random = parts->random.get()](Kestrine::NpcSounds& npc) { npc.SetRandom(random); });
        parts->sequence.emplace(
            Kestrine::MakeStartupSequence(app.engine, app.resources, parts->systems, *parts->random));
        parts->sequence->prefs = parts->prefs.get();
        parts->sequence->kit = parts->kit.get();
        // The pointer refers to the object inside the optional, so the sequence must not be
        // emplaced again or reset while an EnterPoint may use it. Its prefs and kit are filled in
        // above, since MakeStartupSequence does not receive them.
        app.behaviours.Prepare<Kestrine::EnterPoint>(
            [sequence = &*parts->sequence](Kestrine::EnterPoint& enterPoint) { enterPoint.UseSequence(*sequence); });
        return Host::AppExitOk;
    };
    // Called last, as assigning flags or compose afterwards would overwrite anything it put there.
    Host::Desktop::AddToComposition(composition); // window, screenshots, the render stage
    return composition;
}

} // namespace Kestrine
