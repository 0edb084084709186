/*
 * Gives newly dead humans a countdown, then marks them for destruction and plays an effect where
 * they lie. CorpseComp links the two loops in Run: the first adds it with the configured delay,
 * the second counts it down.
 */
#include "characters/death/CorpseSystem.h"

#include "characters/death/DeathComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/pooling/PoolableParticles.h"
#include "core/pooling/PoolingSystem.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void CorpseSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    // Excluding CorpseComp means the delay is set once; otherwise it would start afresh each frame
    // and never run out.
    _newCorpses = &systems.GetFilter<Inc<HumanComp, DeadComp>, Exc<DestroyComp, PlayerComp, CorpseComp>>();
    _corpses = &systems.GetFilter<Inc<GameObjectComp, CorpseComp>, Exc<DestroyComp>>();
    _config = &systems.Get<GameConfig>();
    _resources = systems.TryGet<Host::Resources>();
    _time = &systems.Get<Host::Time>();
}

void CorpseSystem::Run(Host::Ecs::Systems&) {
    auto& corpses = _world->GetPool<CorpseComp>();
    for (Entity e : *_newCorpses) corpses.Add(e).Delay = _config->npcCorpseDelayTime;

    const float dt = _time->DeltaTime();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& destroys = _world->GetPool<DestroyComp>();
    for (Entity e : *_corpses) {
        CorpseComp& corpse = corpses.Get(e);
        corpse.Delay -= dt;
        if (corpse.Delay > 0) continue;
        // The mark takes the corpse out of the filter, so the effect is not played again while it
        // awaits removal. A corpse without a scene object is still marked, just without the
        // effect.
        destroys.Add(e);
        if (const Host::SceneObject* object = objects.Get(e).Transform.Get())
            PlayDisappear(object->GetTransform().Position());
    }
}

void CorpseSystem::PlayDisappear(const Host::Vector3& at) {
    if (!_resources || !_config->corpseDisappearEffectPrefab.IsSet()) return;
    PoolableParticles* effect =
        PoolingSystem::Pool<PoolableParticles>(*_resources, _config->corpseDisappearEffectPrefab.path);
    if (!effect) return;
    // Moved before Play, since a pooled effect may still stand where it was last used.
    effect->GetTransform().SetPosition(at);
    if (Host::ParticleSystem* particles = effect->ParticleSystem()) particles->Play();
}

} // namespace Kestrine
