/*
 * Shows a number in two steps: ShowNumber stores the value and requests the object, and
 * ShowPendingNumbers writes the value to the view later.
 */
#include "characters/numbers/ShowNumber.h"

#include "characters/numbers/NumberComps.h"
#include "core/spawn/SpawnComps.h"
#include "host/content/Resources.h"

namespace Kestrine {

void ShowNumber(Host::Ecs::World& world, Host::Resources* resources, const std::string& templatePath, float number,
                const Host::Vector3& at) {
    if (!resources || templatePath.empty()) return;
    const Host::ObjectHandle prefab = resources->LoadTemplate(templatePath);
    if (!prefab.IsAlive()) return;
    const Host::Ecs::Entity shown = world.NewEntity();
    world.GetPool<VfxNumberComp>().Add(shown).Number = number;
    // The request sits on an entity of its own, while spawn.Entity names the one holding the
    // value, so that value and view meet there.
    SpawnPrefabComp& spawn = world.GetPool<SpawnPrefabComp>().Add(world.NewEntity());
    spawn.Prefab = prefab;
    spawn.Position = at;
    spawn.Entity = shown;
    spawn.ReuseEntity = true;
}

void ShowPendingNumbers(Host::Ecs::World& world, Host::Ecs::Filter& pending) {
    auto& numbers = world.GetPool<VfxNumberComp>();
    auto& views = world.GetPool<NumberViewComp>();
    for (Host::Ecs::Entity e : pending) {
        if (NumberView* view = views.Get(e).view.Get()) view->UpdateUi(numbers.Get(e).Number);
        // Removed even if the view is gone, so each value is handled once.
        numbers.Del(e);
    }
}

} // namespace Kestrine
