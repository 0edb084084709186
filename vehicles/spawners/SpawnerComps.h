// A spawner point in the scene, and its link.
#pragma once

#include "core/bridge/MonoLink.h"
#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"
#include "vehicles/spawners/SpawnerData.h"

namespace Kestrine {

struct SpawnerComp {
    Host::ComponentHandle<Kestrine::SpawnerData> spawnerData;
    template <class V>
    void Fields(V& v) {
        v("spawnerData", spawnerData);
    }
};

class SpawnerLink : public MonoLink<SpawnerComp> {};

} // namespace Kestrine
