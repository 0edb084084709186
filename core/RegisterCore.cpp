#include "core/RegisterCore.h"

#include "core/EcsFrameOrder.h"
#include "core/events/EventBus.h"
#include "core/events/GameEventOrders.h"
#include "core/time/TimeSystem.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/bridge/CoreLinks.h"
#include "core/bridge/MonoEntity.h"
#include "core/spawn/PrefabFactory.h"
#include "core/spawn/SpawnSystems.h"
#include "core/config/SceneConfig.h"
#include "core/startup/EnterPoint.h"
#include "host/content/BehaviourRegistry.h"

namespace Kestrine {

void RegisterCoreSystems(EcsSystemsRegistry& registry) {
    registry.Add<TimeSystem>();
    registry.Add<SpawnSystem>();
    registry.Add<SleepSystem>();
    registry.Add<LifetimeSystem>();
    registry.Add<DestroyOnDeleteSystem>();
    registry.Add<DestroySystem>();
    registry.Add(kInvokeSystemName, [](EcsBuildContext& context) -> std::unique_ptr<Host::Ecs::ISystem> {
        auto system = context.Bus.NewInvokeSystem();
        RegisterDispatchedEvents(*system);
        return system;
    });
    registry.Add(kDestroyEventsSystemName, [](EcsBuildContext& context) -> std::unique_ptr<Host::Ecs::ISystem> {
        auto system = context.Bus.GetDestroyEventsSystem(16);
        RegisterDeletedEvents(*system);
        return system;
    });
}

void RegisterCoreBehaviours(Host::BehaviourRegistry& registry) {
    registry.Register<MonoEntity>("MonoEntity");
    registry.Register<ColliderMonoEntity>("ColliderMonoEntity");
    registry.Register<PrefabFactory>("PrefabFactory");
    registry.Register<HealthLink>("HealthLink");
    registry.Register<LifetimeLink>("LifetimeLink");
    registry.Register<ReferenceIdLink>("ReferenceIdLink");
    registry.Register<EnterPoint>("EnterPoint");
    registry.Register<SceneConfig>("SceneConfig");
}

} // namespace Kestrine
