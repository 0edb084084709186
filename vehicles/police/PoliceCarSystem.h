// Police cars: while the player is wanted (stars, not hidden) every police
// car in traffic gets the AI chase record and its light bar; a chasing car
// close enough to the player (and slow enough when he drives) brakes and
// lets its crew out. When the player is no longer wanted the chase is
// handed back to the traffic. Cars investigating a noise report the player
// when they see him, and burning cars throw their crew out.
#pragma once

#include "core/config/PoliceTableReader.h"
#include "host/ecs/Systems.h"
#include "host/traffic/TrafficControl.h"

#include <vector>

namespace Kestrine {

struct GameConfig;
struct CarComp;

class PoliceCarSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // For the headless summary: police cars that chased, crews put out.
    int ChasedCount() const { return static_cast<int>(_chased.size()); }
    int CrewsOut() const { return _crewsOut; }

    static constexpr float CrewOutSpeed = 5; // km/h at or below which the crew gets out
    static constexpr float ReportSleep = 0.1f;

private:
    void NotWanted();
    void Wanted();
    void Investigation();
    void Burning();
    static void Light(CarComp& car, bool on);

    Host::Ecs::World* _world = nullptr;
    const GameConfig* _config = nullptr;
    Host::TrafficControl* _traffic = nullptr;
    Host::StillTraffic _stillTraffic;
    PoliceTableReader _tables;
    std::vector<Host::Ecs::PackedEntity> _chased;
    int _crewsOut = 0;

    Host::Ecs::Filter* _unmarked = nullptr;
    Host::Ecs::Filter* _wanted = nullptr;
    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _inTraffic = nullptr;
    Host::Ecs::Filter* _chasing = nullptr;
    Host::Ecs::Filter* _stopping = nullptr;
    Host::Ecs::Filter* _investigating = nullptr;
    Host::Ecs::Filter* _burning = nullptr;
    Host::Ecs::Filter* _noises = nullptr;
};

} // namespace Kestrine
