// An NPC spawner: a scene object that keeps its street populated. Its
// designer fields come with the spawners; the traffic requests only switch
// spawners off (DisableComp) and on by area.
#pragma once

namespace Kestrine {

struct SpawnerComp {};

} // namespace Kestrine
