// Wanted-level and police tuning; the tables are indexed by star level. The
// remote form has the same member names.
#pragma once

#include <vector>

namespace Kestrine {

// The star rule yields levels 0 to 3 (3 also for a score below entry 0's), so
// every star-indexed table needs this many entries.
inline constexpr int PoliceStarLevels = 4;

// Groups the police tuning into small records: thresholds and times for a star level, the cost of
// a crime, and a viewing range. PoliceConfig gathers them into per-star vectors, where an entry's
// position is its star level, and adds single values that apply whatever the level. Each record
// describes itself to a visitor through Fields, so one that handles nested records can walk the
// whole tree from PoliceConfig down.
struct WantedConfig {
    int score = 0;
    float invisibleTime = 0;
    float resetTime = 0;
    float trafficDensity = 0;

    template <class V>
    void Fields(V& v) {
        v("score", score);
        v("invisibleTime", invisibleTime);
        v("resetTime", resetTime);
        v("trafficDensity", trafficDensity);
    }
};

// Describes one kind of crime at one star level. The defaults are all zero, so a crime the data
// leaves out adds no score and asks for no police.
struct CrimeConfig {
    float radius = 0;
    float lifeTime = 0;
    int score = 0;
    int policeSpawnCount = 0;

    template <class V>
    void Fields(V& v) {
        v("radius", radius);
        v("lifeTime", lifeTime);
        v("score", score);
        v("policeSpawnCount", policeSpawnCount);
    }
};

// One whole set of crimes belongs to one star level, so the same crime can weigh differently as
// the level rises: wantedScoresByStar[0].carSteal and wantedScoresByStar[2].carSteal are separate
// records.
struct WantedScores {
    CrimeConfig npcKill, policeNpcKill, carAttack, policeCarAttack, carSteal, rob, npcAttack, policeNpcAttack,
        policeNpcAttackCar, policeCarAttackCar;

    // A crime added above needs a line here as well, or its record stays at zero whatever the data
    // says.
    template <class V>
    void Fields(V& v) {
        v("npcKill", npcKill);
        v("policeNpcKill", policeNpcKill);
        v("carAttack", carAttack);
        v("policeCarAttack", policeCarAttack);
        v("carSteal", carSteal);
        v("rob", rob);
        v("npcAttack", npcAttack);
        v("policeNpcAttack", policeNpcAttack);
        v("policeNpcAttackCar", policeNpcAttackCar);
        v("policeCarAttackCar", policeCarAttackCar);
    }
};

// Serves both the man and the car tables, which differ only in their values.
struct VisorConfig {
    float radius = 0;
    // Measured from the centre line, so 60 describes a cone 120 degrees wide in total.
    float angle = 0; // degrees either side of forward

    template <class V>
    void Fields(V& v) {
        v("radius", radius);
        v("angle", angle);
    }
};

// The four vectors start empty, so a default-constructed config counts as incomplete for
// RemotePoliceConfigProvider and makes PoliceTableReader hand out blank entries.
struct PoliceConfig {
    std::vector<WantedConfig> wantedConfigsByStars;
    std::vector<WantedScores> wantedScoresByStar;
    std::vector<VisorConfig> manVisorConfigsByStar;
    std::vector<VisorConfig> carVisorConfigsByStar;
    float arrestChance = 0.25f;
    float arrestDistance = 2;
    float arrestTime = 3;
    int moneyPenalty = 100;
    float investigationRadius = 0;
    bool permanentInvestigation = false;
    float playerDetectDelay = 0;
    int spawnLimit = 0;
    float investigationSpeed = 0;
    float mergeNoiseRadius = 0;
    float firstInvestigationRadius = 0;
    float investigationWalkDistance = 0;
    float investigationWalkTimeLimit = 0;
    float investigationStopTime = 0;
    float chaiseCarToGoMaxSpeed = 0;
    float chaiseCarToGoDistance = 0;
    float chaiseNoCarToGoDistance = 0;

    template <class V>
    void Fields(V& v) {
        // This key ends in "Stars" while the next three end in "Star". Keys are plain strings that
        // the compiler does not check against the data, so renaming one cuts its field off from
        // data written under the old key.
        v("wantedConfigsByStars", wantedConfigsByStars);
        v("wantedScoresByStar", wantedScoresByStar);
        v("manVisorConfigsByStar", manVisorConfigsByStar);
        v("carVisorConfigsByStar", carVisorConfigsByStar);
        v("arrestChance", arrestChance);
        v("arrestDistance", arrestDistance);
        v("arrestTime", arrestTime);
        v("moneyPenalty", moneyPenalty);
        v("investigationRadius", investigationRadius);
        v("permanentInvestigation", permanentInvestigation);
        v("playerDetectDelay", playerDetectDelay);
        v("spawnLimit", spawnLimit);
        v("investigationSpeed", investigationSpeed);
        v("mergeNoiseRadius", mergeNoiseRadius);
        v("firstInvestigationRadius", firstInvestigationRadius);
        v("investigationWalkDistance", investigationWalkDistance);
        v("investigationWalkTimeLimit", investigationWalkTimeLimit);
        v("investigationStopTime", investigationStopTime);
        v("chaiseCarToGoMaxSpeed", chaiseCarToGoMaxSpeed);
        v("chaiseCarToGoDistance", chaiseCarToGoDistance);
        v("chaiseNoCarToGoDistance", chaiseNoCarToGoDistance);
    }
};

} // namespace Kestrine
