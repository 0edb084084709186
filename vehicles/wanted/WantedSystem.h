// The wanted level: crimes raise the player's score at once or leave a noise
// that sends nearby police to look and calls more in; the score gives the
// stars, and the state ends when the police have lost the player for the
// level's times. A gate (DisableWantedSystemComp) holds the state reset and
// hides every police unit.
#pragma once

#include "core/config/PoliceTableReader.h"
#include "host/ecs/Systems.h"
#include "host/scene/ObjectHandle.h"

#include <string>
#include <vector>

namespace Host {
class IRandom;
class Resources;
class Time;
} // namespace Host

namespace Kestrine {

class EventBus;
struct CrimeConfig;
struct GameConfig;
struct WantedConfig;

class WantedSystem final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override;
    void Run(Host::Ecs::Systems& systems) override;

    // The star rule: the last entry whose score is reached, or 3 with density
    // 0 when not even entry 0's is.
    static int StarsFor(const std::vector<WantedConfig>& table, int score, float& density);

    // What the run did, for the headless summary: each crime as "name noise"
    // or "name +score", each change of the star level, the densities asked
    // for, the officers called in and when the wanted state last ended.
    struct StarChange {
        int Before = 0;
        int After = 0;
        double Time = 0;
    };
    const std::vector<std::string>& Crimes() const { return _crimeLog; }
    const std::vector<StarChange>& StarChanges() const { return _starChanges; }
    const std::vector<float>& Densities() const { return _densities; }
    int CalledIn() const { return _calledIn; }
    double EndedAt() const { return _endedAt; } // below 0 while it never ended

private:
    bool Gate();
    void Visibility(float dt);
    int WantedTime(float dt);
    void Crimes(int stars);
    void Killed(const CrimeConfig& police, const CrimeConfig& other);
    void Damaged(int stars);
    void Noises(float dt);
    void ScoreRequests();
    void Respawn();
    void SpawnAround();

    void AddScore(int score);
    void Noise(const CrimeConfig& crime);
    void Crime(const char* name, const CrimeConfig& crime, bool noise);
    void RequestDensity(float density);
    bool IsPlayer(const Host::Ecs::PackedEntity& packed);
    void Reset(Host::Ecs::Entity player);
    Host::ObjectHandle PoliceTemplate();

    Host::Ecs::Systems* _systems = nullptr;
    Host::Ecs::World* _world = nullptr;
    EventBus* _bus = nullptr;
    const GameConfig* _config = nullptr;
    Host::Time* _time = nullptr;
    Host::IRandom* _random = nullptr;
    Host::Resources* _resources = nullptr;
    Host::ObjectHandle _policeTemplate;
    bool _warnedNoTemplate = false;
    PoliceTableReader _tables;
    std::vector<std::string> _crimeLog;
    std::vector<StarChange> _starChanges;
    std::vector<float> _densities;
    int _calledIn = 0;
    double _endedAt = -1;
    int _spellStars = 0; // the highest level of the current wanted state

    Host::Ecs::Filter* _players = nullptr;
    Host::Ecs::Filter* _wanted = nullptr;
    Host::Ecs::Filter* _unseen = nullptr;
    Host::Ecs::Filter* _seen = nullptr;
    Host::Ecs::Filter* _noises = nullptr;
    Host::Ecs::Filter* _scoreRequests = nullptr;
    Host::Ecs::Filter* _spawnRequests = nullptr;
    Host::Ecs::Filter* _resets = nullptr;
    Host::Ecs::Filter* _gates = nullptr;
    Host::Ecs::Filter* _units = nullptr;
    Host::Ecs::Filter* _hiddenUnits = nullptr;
    Host::Ecs::Filter* _freeOfficers = nullptr;
    Host::Ecs::Filter* _freeCars = nullptr;
    Host::Ecs::Filter* _liveOfficers = nullptr;
};

} // namespace Kestrine
