/*
 * Fills the dispatch and deletion systems with their event types; the order of the chained calls
 * is the order in which each system works through them. Every dispatched type is also in the
 * deletion list, so dispatch has to run before deletion in a frame or subscribers miss the events.
 */
#include "core/events/GameEventOrders.h"

#include "core/events/GameEvents.h"

namespace Kestrine {

// Order matters when a callback raises another event. A PlayerExpChangedEvent subscriber that
// raises PlayerLevelUpEvent is too late for this pass, as that type's turn has gone by, while an
// InCarEvent raised there is still delivered. A type listed twice would reach its subscribers
// twice.
void RegisterDispatchedEvents(EventBus::InvokeSystem& system) {
    system.IncSingleton<GameOverEvent>()
        .IncSingleton<PlayerDistrictChangedEvent>()
        .IncSingleton<PlayerLevelUpEvent>()
        .IncSingleton<PlayerWantedEvent>()
        .IncSingleton<PlayerExpChangedEvent>()
        .IncSingleton<GunDataUpdatedEvent>()
        .IncSingleton<InCarEvent>()
        .IncSingleton<OutCarEvent>()
        .IncSingleton<CreatePlayerEvent>()
        .IncSingleton<HealthChangeEvent>()
        .IncSingleton<InBattleModeEvent>()
        .IncSingleton<OutBattleModeEvent>()
        .IncSingleton<QuestAddEvent>()
        .IncSingleton<QuestTaskAddEvent>()
        .IncSingleton<QuestUpdateEvent>()
        .IncSingleton<QuestListUpdateEvent>()
        .IncSingleton<QuestCompleteEvent>()
        .IncSingleton<QuestFailedEvent>()
        .IncSingleton<QuestTaskCompleteEvent>()
        .IncSingleton<PlayerPlayDamageEffectEvent>()
        .IncReplicant<DropCollectedEvent>();
}

// The types listed here but not for dispatch, such as CarStealEvent and DamageEvent, never reach
// subscribers through the dispatch system; systems must read them from the bus before this
// deletion runs.
void RegisterDeletedEvents(EventBus::DestroyEventsSystem& system) {
    system.IncSingleton<CutsceneEndEvent>()
        .IncSingleton<GameOverEvent>()
        .IncSingleton<PlayerDistrictChangedEvent>()
        .IncSingleton<PlayerLevelUpEvent>()
        .IncSingleton<PlayerWantedEvent>()
        .IncSingleton<PlayerExpChangedEvent>()
        .IncSingleton<RefillAmmoEvent>()
        .IncSingleton<GunDataUpdatedEvent>()
        .IncSingleton<InCarEvent>()
        .IncSingleton<OutCarEvent>()
        .IncSingleton<CarStealEvent>()
        .IncSingleton<CreatePlayerEvent>()
        .IncSingleton<HealthChangeEvent>()
        .IncSingleton<InBattleModeEvent>()
        .IncSingleton<OutBattleModeEvent>()
        .IncSingleton<QuestAddEvent>()
        .IncSingleton<QuestTaskAddEvent>()
        .IncSingleton<QuestUpdateEvent>()
        .IncSingleton<QuestListUpdateEvent>()
        .IncSingleton<QuestCompleteEvent>()
        .IncSingleton<QuestTaskCompleteEvent>()
        .IncSingleton<QuestFailedEvent>()
        .IncSingleton<ActivateBattleModeEvent>()
        .IncSingleton<DeactivateBattleModeEvent>()
        .IncSingleton<PlayerPlayDamageEffectEvent>()
        .IncReplicant<DropCollectedEvent>()
        .IncReplicant<ClothingWearingEvent>()
        .IncReplicant<CarDestroyedEvent>()
        .IncReplicant<DamageEvent>()
        .IncReplicant<KilledEvent>();
}

} // namespace Kestrine
