// Police officers: they follow the wanted player once they see him, each
// drawn once per following spell as an arrester (never shoots) or a shooter;
// an arrester within reach runs the arrest, which busts the player after
// arrestTime of presence and takes the fine. Officers sent to a noise walk
// legs around it and report the player when they spot him inside it; when
// the wanted state ends they leave once out of view.
#pragma once

#include "core/config/PoliceTableReader.h"
#include "host/ecs/Systems.h"
#include "host/math/Math.h"

#include <vector>

namespace Host {
class IRandom;
class Time;
} // namespace Host

namespace Kestrine {

class EventBus;
struct GameConfig;
struct InvestigationComp;
struct CrimeNoiseComp;
struct AgentComp;

class PoliceManSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // For the headless summary: officers that followed the player.
    int FollowerCount() const { return static_cast<int>(_followers.size()); }

    static constexpr int MaxPointDraws = 16; // then the walk goes back to the noise
    static constexpr float BustedSleep = 3600;
    static constexpr float ReportSleep = 0.1f;

private:
    void Officers(bool wanted, Host::Ecs::Entity player, const Host::Vector3& at, float dt);
    void Bust(Host::Ecs::Entity player);
    void Shooting(bool wanted);
    void NoiseInvestigation(float dt);
    void Walk(Host::Ecs::Entity officer, AgentComp& agent, InvestigationComp& investigation,
              const CrimeNoiseComp& noise, const Host::Vector3& at, float dt);
    Host::Vector3 NextPoint(const Host::Vector3& from, const Host::Vector3& noise);
    void PermanentInvestigation();
    void WantedEnd();

    Host::Ecs::Systems* _systems = nullptr;
    Host::Ecs::World* _world = nullptr;
    EventBus* _bus = nullptr;
    const GameConfig* _config = nullptr;
    Host::Time* _time = nullptr;
    Host::IRandom* _random = nullptr;
    PoliceTableReader _tables;
    std::vector<Host::Ecs::PackedEntity> _followers;

    Host::Ecs::Filter* _wantedPlayers = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _officers = nullptr;
    Host::Ecs::Filter* _arrests = nullptr;
    Host::Ecs::Filter* _gunUnits = nullptr;
    Host::Ecs::Filter* _investigators = nullptr;
    Host::Ecs::Filter* _noises = nullptr;
    Host::Ecs::Filter* _newPermanent = nullptr;
    Host::Ecs::Filter* _permanent = nullptr;
};

} // namespace Kestrine
