/*
 * Restarts each muzzle effect of a requesting holder's gun and then removes the request.
 */
#include "characters/guns/WeaponVfxSystem.h"

#include "characters/guns/Gun.h"
#include "characters/shared/CombatComps.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void WeaponVfxSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _requests = &systems.GetFilter<Inc<GunHolderComp, WeaponVfxComp>>();
}

void WeaponVfxSystem::Run(Host::Ecs::Systems&) {
    auto& holders = _world->GetPool<GunHolderComp>();
    auto& requests = _world->GetPool<WeaponVfxComp>();
    for (Entity e : *_requests) {
        const Gun* gun = holders.Get(e).gun.Get();
        // An unset list keeps the request, but an empty one counts as served and lets it be
        // removed.
        if (!gun || !gun->vfx) continue;
        for (const auto& effect : *gun->vfx)
            if (Host::ParticleSystem* particles = effect.Get()) {
                // Stopping first makes an effect still running from the previous shot start over.
                particles->Stop(true, true);
                particles->Play();
            }
        requests.Del(e);
    }
}

} // namespace Kestrine
