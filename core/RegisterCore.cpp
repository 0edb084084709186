#include "core/RegisterCore.h"

#include "core/EcsFrameOrder.h"
#include "core/events/EventBus.h"
#include "core/events/GameEventOrders.h"
#include "core/time/TimeSystem.h"
#include "core/config/SceneConfig.h"
#include "core/startup/EnterPoint.h"
#include "host/content/BehaviourRegistry.h"

namespace Kestrine {

void RegisterCoreSystems(EcsSystemsRegistry& registry) {
    registry.Add<TimeSystem>();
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
    registry.Register<EnterPoint>("EnterPoint");
    registry.Register<SceneConfig>("SceneConfig");
}

} // namespace Kestrine
