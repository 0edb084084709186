// The behaviour on the game scene's one start-up object. When created it
// registers every service, shows the transition window and silences the
// sound; once the window is shown it waits, frame by frame, for the
// publisher's kit (at most `timeout` seconds of frame time); then it builds
// the camera rig, applies the remote police configuration, initialises the
// services, starts the systems runner, restores the sound, shows the
// gameplay window and destroys itself. Runs once per launch.
#pragma once

#include "core/config/GameConfig.h"
#include "core/config/SceneConfig.h"
#include "core/startup/StartupSequence.h"
#include "host/content/ResourceRef.h"
#include "host/scene/Behaviour.h"
#include "host/tasks/Routine.h"

#include <memory>

namespace Kestrine {

class EnterPoint : public Host::Behaviour {
public:
    // After the default order, so the scene's window provider is awake first.
    static constexpr int kExecutionOrder = 1000;

    Host::ResourceRef<GameConfig> gameConfig;
    Host::ComponentHandle<SceneConfig> sceneConfig;
    Host::TemplateRef defaultCameraRigPrefab;
    float timeout = 5;
    float m_TimeoutTimer = 0;

    template <class V>
    void Fields(V& v) {
        v("gameConfig", gameConfig);
        v("sceneConfig", sceneConfig);
        v("defaultCameraRigPrefab", defaultCameraRigPrefab);
        v("timeout", timeout);
    }

    EnterPoint() = default;
    EnterPoint(const EnterPoint& other)
        : Host::Behaviour(other), gameConfig(other.gameConfig), sceneConfig(other.sceneConfig),
          defaultCameraRigPrefab(other.defaultCameraRigPrefab), timeout(other.timeout), _sequence(other._sequence) {}

    // Given before it wakes: by the composition for the one the scene makes.
    void UseSequence(StartupSequence& sequence) { _sequence = &sequence; }

    void Awake() override;

    // The run's game configuration (valid from Awake on).
    GameConfig& Config() const { return *_gameConfig; }

private:
    void SetupServices();
    void OnTransitionShown();
    Host::Routine StartLoading();
    bool IsLoading();
    void OnGameLoaded();
    void CreateCameraRig();
    void LoadPoliceConfig();
    void CreateEcsSystems();
    void PostSound(std::string_view soundEvent);
    StartupSequence& Sequence() const;

    StartupSequence* _sequence = nullptr;
    std::shared_ptr<GameConfig> _gameConfig;
    std::unique_ptr<StartupContext> _context;
    bool _loadingStarted = false;
    bool _inAwake = false;
    bool _shown = false;
};

} // namespace Kestrine
