// The game's event vocabulary: 29 singletons and 5 replicants. Entity fields
// are entities of the game world, not of the bus's own world.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/ecs/Entity.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestrine {

// Forward declarations are enough, because the events hold these types only through shared_ptr.
struct GunConfig;
struct ClothConfig;
class TaskData;

// ---- singletons ----
struct ActivateBattleModeEvent : IEventSingleton {};
struct CarStealEvent : IEventSingleton {
    Host::Ecs::PackedEntity CarEntity;
    bool WasPoliceUnit = false;
};
// With no fields, the event's presence is the whole message.
struct CreatePlayerEvent : IEventSingleton {};
struct CutsceneEndEvent : IEventSingleton {};
struct DeactivateBattleModeEvent : IEventSingleton {};
struct GameOverEvent : IEventSingleton {
    bool Wasted = false;
};
struct GunDataUpdatedEvent : IEventSingleton {
    // The type is qualified because the member takes the same name. Copies handed to subscribers
    // share the one config.
    std::shared_ptr<const Kestrine::GunConfig> GunConfig;
};
struct HealthChangeEvent : IEventSingleton {};
struct InBattleModeEvent : IEventSingleton {};
struct InCarEvent : IEventSingleton {
    // 0 does not mean "no car": the bus counts ids from 0 up as live, so the raiser must set this.
    Host::Ecs::Entity CarEntityId = 0;
};
struct LeaveCarEvent : IEventSingleton {};
struct NoAmmoEvent : IEventSingleton {};
struct OutBattleModeEvent : IEventSingleton {};
struct OutCarEvent : IEventSingleton {
    Host::Ecs::Entity CarEntityId = 0;
};
struct PlayerDistrictChangedEvent : IEventSingleton {};
struct PlayerExpChangedEvent : IEventSingleton {
    bool NewLevel = false;
};
struct PlayerLevelUpEvent : IEventSingleton {};
struct PlayerPlayDamageEffectEvent : IEventSingleton {};
// Raising it again while live returns the same body with its values kept. If one raiser writes 1
// and 2, and a second sets only After to 3, subscribers see a single change from 1 to 3.
struct PlayerWantedEvent : IEventSingleton {
    int32_t Before = 0;
    int32_t After = 0;
};
struct QuestAddEvent : IEventSingleton {};
struct QuestCompleteEvent : IEventSingleton {};
struct QuestFailedEvent : IEventSingleton {};
struct QuestListUpdateEvent : IEventSingleton {};
struct QuestTaskAddEvent : IEventSingleton {
    std::shared_ptr<Kestrine::TaskData> TaskData;
};
struct QuestTaskCompleteEvent : IEventSingleton {};
struct QuestUpdateEvent : IEventSingleton {};
struct RefillAmmoEvent : IEventSingleton {
    bool RefillAll = false;
};
struct RobEvent : IEventSingleton {};
struct WantedEndEvent : IEventSingleton {};

// ---- replicants ----
struct CarDestroyedEvent : IEventReplicant {
    Host::Ecs::PackedEntity CarEntity;
};
struct ClothingWearingEvent : IEventReplicant {
    std::vector<std::shared_ptr<ClothConfig>> clothConfigs;
};
// A replicant, so hits do not merge: damage of 10 and 15 to one taker in a frame stays two events,
// and a reader has to walk them all.
struct DamageEvent : IEventReplicant {
    Host::Ecs::Entity dealerId = 0;
    Host::Ecs::Entity takerId = 0;
    float damage = 0;
};
struct DropCollectedEvent : IEventReplicant {
    Host::Ecs::Entity EntityId = 0;
};
// Each kill is its own event, so several deaths in one frame are all kept until deletion.
struct KilledEvent : IEventReplicant {
    Host::Ecs::Entity EntityId = 0;
};

} // namespace Kestrine
