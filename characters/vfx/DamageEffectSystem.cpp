/*
 * Turns each PlayDamageEffectComp into visible and felt feedback within one Run, then deletes it.
 * Run goes in steps: prepare materials not yet seen, start or restart flashes, advance the running
 * ones, then play particles and the player's extras. The hit record must survive until that last
 * step, because both the flash and the particles read it. A flash lives on in
 * DamageEffectProgressComp, whose Timer counts down over later runs. The event bus and the
 * resources are optional; without them only the parts that need them are skipped.
 */
#include "characters/vfx/DamageEffectSystem.h"

#include "characters/player/PlayerComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/vfx/VfxComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/haptics/HapticComps.h"
#include "core/pooling/PoolableParticles.h"
#include "core/pooling/PoolingSystem.h"
#include "host/content/Resources.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"

#include <algorithm>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

void DamageEffectSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _unprepared = &systems.GetFilter<Inc<MaterialDamageEffectComp>, Exc<ReadyMaterialDamageEffectComp>>();
    _hitFlashers = &systems.GetFilter<Inc<PlayDamageEffectComp, MaterialDamageEffectComp>>();
    _running = &systems.GetFilter<Inc<DamageEffectProgressComp, MaterialDamageEffectComp>>();
    _hits = &systems.GetFilter<Inc<PlayDamageEffectComp>>();
    _flashers = &systems.GetFilter<Inc<MaterialDamageEffectComp>>();
    _config = &systems.Get<GameConfig>();
    _bus = systems.TryGet<EventBus>();
    _resources = systems.TryGet<Host::Resources>();
    _time = &systems.Get<Host::Time>();
}

// The flash material becomes the object's own instance: the first renderer's
// copy, taken by every renderer of the object that drew the same material,
// so objects sharing that material with this one do not flash with it.
void DamageEffectSystem::Prepare(Entity e) {
    MaterialDamageEffectComp& effect = _world->GetPool<MaterialDamageEffectComp>().Get(e);
    auto& objects = _world->GetPool<GameObjectComp>();
    Host::SceneObject* object = objects.Has(e) ? objects.Get(e).GameObject.Get() : nullptr;
    if (object) {
        const std::vector<Host::MeshRenderer*> renderers = object->GetBehavioursInChildren<Host::MeshRenderer>(true);
        if (!renderers.empty()) {
            // The shared material and color are read before GetMaterial gives the first renderer
            // its own copy; afterwards they could no longer be used to find the other renderers
            // that drew the same thing.
            const Host::MaterialPtr shared = renderers.front()->SharedMaterial();
            const Host::Color color = renderers.front()->DrawnColor();
            Host::MaterialPtr own = renderers.front()->GetMaterial();
            for (Host::MeshRenderer* renderer : renderers) {
                // Without a shared material the drawn color stands in for it: only renderers that
                // also have none and have the same color join the flash.
                const bool same = shared ? renderer->SharedMaterial() == shared
                                         : !renderer->SharedMaterial() && renderer->color == color;
                if (same && renderer != renderers.front()) renderer->SetSharedMaterial(own);
            }
            effect.Material = std::move(own);
        }
    }
    // Material may still be empty when the object is missing or has no renderers, hence this check
    // and the ones in Run and Destroy.
    if (effect.Material) effect.Material->SetFloat(Host::Material::BlendTintId(), 0.0f);
}

void DamageEffectSystem::PlayHitEffect(const Host::Vector3& point) {
    if (!_resources || !_config->humanDamageParticlesPrefab.IsSet()) return;
    PoolableParticles* effect =
        PoolingSystem::Pool<PoolableParticles>(*_resources, _config->humanDamageParticlesPrefab.path);
    if (!effect) return;
    // The effect comes from a pool and may still stand at an earlier hit, so it is moved before it
    // plays.
    effect->GetTransform().SetPositionAndRotation(point, Host::IdentityQuaternion());
    if (Host::ParticleSystem* particles = effect->ParticleSystem()) particles->Play();
}

void DamageEffectSystem::Run(Host::Ecs::Systems&) {
    auto& effects = _world->GetPool<MaterialDamageEffectComp>();
    auto& ready = _world->GetPool<ReadyMaterialDamageEffectComp>();
    for (Entity e : *_unprepared) {
        Prepare(e);
        // Added even when Prepare found no object or renderer, so each entity is prepared once and
        // not tried again on every run.
        ready.Add(e);
    }

    auto& progress = _world->GetPool<DamageEffectProgressComp>();
    for (Entity e : *_hitFlashers) {
        const MaterialDamageEffectComp& effect = effects.Get(e);
        DamageEffectProgressComp& running = progress.Has(e) ? progress.Get(e) : progress.Add(e);
        // A hit during a flash sets the full time again rather than adding to it, so repeated hits
        // hold the tint without lengthening the flash beyond one duration.
        running.Timer = effect.DelayDuration + effect.FadeDuration;
    }

    const float dt = _time->DeltaTime();
    const int tint = Host::Material::BlendTintId();
    for (Entity e : *_running) {
        const MaterialDamageEffectComp& effect = effects.Get(e);
        DamageEffectProgressComp& running = progress.Get(e);
        const float t = running.Timer, fade = effect.FadeDuration;
        // l is the faded share. With a delay of 0.1 and a fade of 0.2 the timer starts at 0.3:
        // above 0.2 l is 0 and the tint is full, at 0.1 l is 0.5 and the tint is half of Value.
        // The middle case avoids dividing by a fade of zero.
        const float l = t > fade ? 0.0f : fade <= 0.0f ? 1.0f : 1.0f - t / fade;
        if (effect.Material) effect.Material->SetFloat(tint, effect.Value * (1.0f - std::clamp(l, 0.0f, 1.0f)));
        running.Timer -= dt;
        if (running.Timer <= 0.0f) {
            // The last step rarely lands exactly on zero, so the tint is cleared outright before
            // the progress is removed and nothing updates it any more.
            if (effect.Material) effect.Material->SetFloat(tint, 0.0f);
            progress.Del(e);
        }
    }

    auto& hits = _world->GetPool<PlayDamageEffectComp>();
    auto& players = _world->GetPool<PlayerComp>();
    for (Entity e : *_hits) {
        if (players.Has(e)) {
            // The event is a singleton, so it is raised only if none is pending; the haptic pulse
            // gets a new entity for each hit on the player.
            if (_bus && !_bus->HasEventSingleton<PlayerPlayDamageEffectEvent>())
                _bus->NewEventSingleton<PlayerPlayDamageEffectEvent>();
            _world->GetPool<HapticComp>().Add(_world->NewEntity()).Haptic = _config->hapticConfig.PlayerDamagePreset;
        }
        PlayHitEffect(hits.Get(e).point);
        hits.Del(e);
    }
}

void DamageEffectSystem::Destroy(Host::Ecs::Systems&) {
    // The world may never have been set, or may already be gone at shutdown, and the pools can be
    // used only while it lives.
    if (!_world || !_world->IsAlive()) return;
    auto& effects = _world->GetPool<MaterialDamageEffectComp>();
    // Covers every flash material, running or not, so one cut off in mid-flash does not keep its
    // tint.
    for (Entity e : *_flashers)
        if (const Host::MaterialPtr& material = effects.Get(e).Material)
            material->SetFloat(Host::Material::BlendTintId(), 0.0f);
}

} // namespace Kestrine
