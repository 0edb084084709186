// What a spawner point makes, by the player's wanted stars: templates with
// weights and the number of living people at which it stops.
#pragma once

#include "host/content/ResourceRef.h"
#include "host/scene/Behaviour.h"
#include "host/scene/Fields.h"

#include <vector>

namespace Kestrine {

struct PrefabData {
    Host::TemplateRef prefab;
    int weight = 0;
    template <class V>
    void Fields(V& v) {
        v("prefab", prefab);
        v("weight", weight);
    }
};

struct SpawnData {
    std::vector<PrefabData> prefabs;
    int npcCountLimit = 0;
    int waveSize = 0;     // carried with the data, not read
    float spawnTime = 0;  // carried with the data, not read
    float spawnDelay = 0; // carried with the data, not read
    template <class V>
    void Fields(V& v) {
        v("prefabs", prefabs);
        v("npcCountLimit", npcCountLimit);
        v("waveSize", waveSize);
        v("spawnTime", spawnTime);
        v("spawnDelay", spawnDelay);
    }
};

class SpawnerData : public Host::Behaviour {
public:
    std::vector<SpawnData> spawnByStars; // index: wanted stars
    template <class V>
    void Fields(V& v) {
        v("spawnByStars", spawnByStars);
    }
};

} // namespace Kestrine
