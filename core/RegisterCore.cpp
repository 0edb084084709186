/*
 * Hands the game core's systems and behaviours to two registries, one for the entity frame and one
 * for content. Systems are added by type, except three that are added by name with a factory,
 * because what they need comes from the build context and is at hand only when the systems are
 * built. The behaviour half pairs each class with the string that content uses for it.
 */
#include "core/RegisterCore.h"

#include "core/behaviours/CustomGravity.h"
#include "core/behaviours/FaceCamera.h"
#include "core/behaviours/FlattenHierarchy.h"
#include "core/behaviours/FollowerLine.h"
#include "core/behaviours/FreezeRotation.h"
#include "core/behaviours/NoRotation.h"
#include "core/behaviours/RadiusRenderer.h"
#include "core/behaviours/RagdollTest.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/bridge/CoreLinks.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/SceneConfig.h"
#include "core/culling/CarCulling.h"
#include "core/culling/ParticleSystemCulling.h"
#include "core/culling/ShadowCasterCulling.h"
#include "core/events/DropEvents.h"
#include "core/events/EventBus.h"
#include "core/events/GameEventOrders.h"
#include "core/physics/OnCollisionEnterChecker.h"
#include "core/physics/OnCollisionExitChecker.h"
#include "core/physics/OnTriggerEnterChecker.h"
#include "core/physics/OnTriggerExitChecker.h"
#include "core/physics/OnTriggerStayChecker.h"
#include "core/physics/PenetrationBodyBakeSystem.h"
#include "core/physics/PenetrationCheckSystem.h"
#include "core/physics/PenetrationCollidersBakeSystem.h"
#include "core/physics/PenetrationPhysicsSystem.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/physics/PhysicsLinks.h"
#include "core/physics/PhysicsTriggerSystem.h"
#include "core/physics/VisibleChecker.h"
#include "core/pooling/PoolableObjectSpawner.h"
#include "core/pooling/PoolableParticles.h"
#include "core/pooling/ResourceMonoBehaviour.h"
#include "core/runner/EcsFrameOrder.h"
#include "core/spawn/PrefabFactory.h"
#include "core/spawn/SpawnSystems.h"
#include "core/startup/EnterPoint.h"
#include "core/systems/AddForceSystem.h"
#include "core/systems/ChangeLayerSystem.h"
#include "core/systems/ChangeTransformSystem.h"
#include "core/systems/CommonLinks.h"
#include "core/systems/CopyTransformSystem.h"
#include "core/systems/ImpactSystem.h"
#include "core/systems/LerpTransformSystem.h"
#include "core/systems/RemoveMeshCollidersSystem.h"
#include "core/time/TimeSystem.h"
#include "host/content/BehaviourRegistry.h"

namespace Kestrine {

void RegisterCoreSystems(EcsSystemsRegistry& registry) {
    registry.Add<TimeSystem>();
    registry.Add<SpawnSystem>();
    registry.Add<SleepSystem>();
    registry.Add<LifetimeSystem>();
    registry.Add<DestroyOnDeleteSystem>();
    // Built with the end handlers of every subsystem, all registered by then.
    registry.Add("DestroySystem", [](EcsBuildContext& context) {
        // Without a registry in the context there are no handlers to ask for, so the system is
        // built by its default constructor. Both branches give the same pointer type, so this
        // lambda needs no written return type.
        return context.Registry ? std::make_unique<DestroySystem>(context.Registry->EntityEndHandlers())
                                : std::make_unique<DestroySystem>();
    });
    // Common entity systems.
    registry.Add<ChangeLayerSystem>();
    registry.Add<CopyTransformSystem>();
    registry.Add<ChangeTransformSystem>();
    registry.Add<LerpTransformSystem>();
    registry.Add<RemoveMeshCollidersSystem>();
    registry.Add<AddForceSystem>();
    registry.Add<ImpactSystem>();
    // Physics bridge and penetration handling.
    registry.Add<PhysicsTriggerSystem>();
    registry.Add<PenetrationCollidersBakeSystem>();
    registry.Add<PenetrationBodyBakeSystem>();
    registry.Add<PenetrationPhysicsSystem>();
    registry.Add<PenetrationCheckSystem>();
    // AddCleaner takes one event type at a time, so a new physics or visibility event gets a
    // cleaner from this function only through a line of its own.
    registry.AddCleaner<OnTriggerEnterEvent>();
    registry.AddCleaner<OnTriggerStayEvent>();
    registry.AddCleaner<OnTriggerExitEvent>();
    registry.AddCleaner<OnCollisionEnterEvent>();
    registry.AddCleaner<OnCollisionExitEvent>();
    registry.AddCleaner<BecameVisibleEvent>();
    registry.AddCleaner<BecameInvisibleEvent>();
    // The bus makes this system, so it can be built only once a context with a bus is at hand. The
    // written return type makes the lambda yield an ISystem pointer, whatever pointer type the bus
    // returns.
    registry.Add(kInvokeSystemName, [](EcsBuildContext& context) -> std::unique_ptr<Host::Ecs::ISystem> {
        auto system = context.Bus.NewInvokeSystem();
        // Filled before it is handed over, since the caller receives only an ISystem pointer.
        RegisterDispatchedEvents(*system);
        return system;
    });
    registry.Add(kDestroyEventsSystemName, [](EcsBuildContext& context) -> std::unique_ptr<Host::Ecs::ISystem> {
        // Comes from the same context bus as the invoke system, so the two serve one bus; deleted
        // events are registered here and dispatched ones there.
        auto system = context.Bus.GetDestroyEventsSystem(16);
        RegisterDeletedEvents(*system);
        return system;
    });
}

// The strings are keys: content that names a behaviour finds its class through them, so a renamed
// class must keep its old string unless the content changes too. Each string here equals its class
// name.
void RegisterCoreBehaviours(Host::BehaviourRegistry& registry) {
    registry.Register<MonoEntity>("MonoEntity");
    // Its one field is a handle to a MonoEntity, so content that uses it needs both classes
    // registered.
    registry.Register<ColliderMonoEntity>("ColliderMonoEntity");
    registry.Register<PrefabFactory>("PrefabFactory");
    registry.Register<PoolableParticles>("PoolableParticles");
    registry.Register<PoolableObjectSpawner>("PoolableObjectSpawner");
    registry.Register<ResourceMonoBehaviour>("ResourceMonoBehaviour");
    registry.Register<DropEvents>("DropEvents");
    // The names from here to RemoveMeshCollidersLink also stand in kLinkCatalogue; a new link
    // belongs in both places, spelled the same.
    registry.Register<HealthLink>("HealthLink");
    registry.Register<DestructibleLink>("DestructibleLink");
    registry.Register<LifetimeLink>("LifetimeLink");
    registry.Register<ReferenceIdLink>("ReferenceIdLink");
    registry.Register<ColliderLink>("ColliderLink");
    registry.Register<PhysicsTriggerLink>("PhysicsTriggerLink");
    registry.Register<PenetrationColliderLink>("PenetrationColliderLink");
    registry.Register<PenetrationRigidbodyLink>("PenetrationRigidbodyLink");
    registry.Register<HumanLink>("HumanLink");
    registry.Register<WorldCompLink>("WorldCompLink");
    registry.Register<RemoveMeshCollidersLink>("RemoveMeshCollidersLink");
    registry.Register<OnTriggerEnterChecker>("OnTriggerEnterChecker");
    registry.Register<OnTriggerStayChecker>("OnTriggerStayChecker");
    registry.Register<OnTriggerExitChecker>("OnTriggerExitChecker");
    registry.Register<OnCollisionEnterChecker>("OnCollisionEnterChecker");
    registry.Register<OnCollisionExitChecker>("OnCollisionExitChecker");
    registry.Register<VisibleChecker>("VisibleChecker");
    registry.Register<CarCulling>("CarCulling");
    registry.Register<ParticleSystemCulling>("ParticleSystemCulling");
    registry.Register<ShadowCasterCulling>("ShadowCasterCulling");
    registry.Register<FaceCamera>("FaceCamera");
    registry.Register<FollowerLine>("FollowerLine");
    // NoRotation and FreezeRotation both write the world rotation in LateUpdate, so on one object
    // whichever runs last wins: the identity for the first, the rotation read at Start for the
    // second.
    registry.Register<NoRotation>("NoRotation");
    registry.Register<FreezeRotation>("FreezeRotation");
    registry.Register<RadiusRenderer>("RadiusRenderer");
    registry.Register<CustomGravity>("CustomGravity");
    registry.Register<RagdollTest>("RagdollTest");
    registry.Register<FlattenHierarchy>("FlattenHierarchy");
    registry.Register<EnterPoint>("EnterPoint");
    registry.Register<SceneConfig>("SceneConfig");
}

} // namespace Kestrine
