/*
 * Sums pickups per item type in buffer entities and shows each sum once its timer runs out. Run
 * first merges the new requests into the buffers and then counts all buffers down, so a new buffer
 * can lose its first frame time in the Run that made it.
 */
#include "characters/numbers/CollectItemNumbersSystem.h"

#include "characters/numbers/NumberComps.h"
#include "characters/numbers/ShowNumber.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "host/content/Resources.h"
#include "host/time/Time.h"

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Inc;

void CollectItemNumbersSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _requests = &systems.GetFilter<Inc<CollectItemNumberSpawnComp, GameObjectComp>>();
    _buffers = &systems.GetFilter<Inc<CollectItemNumberBufferComp>>();
    _config = &systems.Get<GameConfig>();
    _resources = systems.TryGet<Host::Resources>();
    _time = &systems.Get<Host::Time>();
}

void CollectItemNumbersSystem::Run(Host::Ecs::Systems&) {
    auto& requests = _world->GetPool<CollectItemNumberSpawnComp>();
    auto& buffers = _world->GetPool<CollectItemNumberBufferComp>();
    for (Entity e : *_requests) {
        const CollectItemNumberSpawnComp request = requests.Get(e);
        CollectItemNumberBufferComp* found = nullptr;
        for (Entity b : *_buffers)
            if (buffers.Get(b).Type == request.Type) found = &buffers.Get(b);
        if (found) {
            // The timer is left alone, so later pickups don't put off the number. With 3 picked up
            // first and 2 more 0.1 seconds later, a single 5 appears about 0.2 seconds after the
            // first pickup.
            found->TotalAmount += request.Amount;
            found->Position = request.Position;
        } else {
            // The values follow the field order of CollectItemNumberBufferComp: TotalAmount, Type,
            // Timer, Position.
            buffers.Add(_world->NewEntity()) = {request.Amount, request.Type, BufferFillTime, request.Position};
        }
        requests.Del(e);
    }

    const float dt = _time->DeltaTime();
    for (Entity b : *_buffers) {
        CollectItemNumberBufferComp& buffer = buffers.Get(b);
        buffer.Timer -= dt;
        if (buffer.Timer > 0.0f) continue;
        ShowNumber(*_world, _resources, _config->collectItemNumberPrefab.path, static_cast<float>(buffer.TotalAmount),
                   buffer.Position);
        // The buffer goes even if ShowNumber could show nothing, so the next pickup of this type
        // starts a new sum.
        buffers.Del(b);
    }
}

} // namespace Kestrine
