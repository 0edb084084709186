// The live game of the bridge tests, with templates carrying a MonoEntity
// and a health link.
#pragma once

#include "core/bridge/CoreLinks.h"
#include "core/bridge/MonoEntity.h"
#include "core/spawn/SpawnSystems.h"
#include "tests/support/LiveGame.h"

namespace Kestrine::Testing {

struct Game : LiveGame {
    Game() : LiveGame(0.25) {}

    void RegisterWorld() { ServiceLocator::Reg<Host::Ecs::World>(world.get()); }

    // A template with a MonoEntity and a health link.
    Host::SceneObject& Template(const char* name, float health, bool autoMake = false) {
        Host::SceneObject& prefab = scene.CreateTemplate(name);
        prefab.AddBehaviour<MonoEntity>().autoMake = autoMake;
        auto& link = prefab.AddBehaviour<HealthLink>();
        link.value.maxHealth = link.value.health = health;
        return prefab;
    }
};

} // namespace Kestrine::Testing
