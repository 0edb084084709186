// A destroyed car's sequence on the fixed-step clock of a live game: a car
// dies through the dying step, explodes, lies as a wreck for the delay,
// disappears and is handed to unloading; and the routine that ends it
// touches nothing once its car is gone or reused.
#include "characters/death/DeathComps.h"
#include "characters/death/DieSystem.h"
#include "characters/explosions/ExplosionComps.h"
#include "characters/shared/CombatComps.h"
#include "host/camera/ImpulseSource.h"
#include "host/content/BehaviourRegistry.h"
#include "host/content/Resources.h"
#include "host/render/MeshRenderer.h"
#include "host/traffic/TrafficControl.h"
#include "tests/vehicles/CarGame.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/wreck/DeadCarVfxSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace Kestrine;
using Host::Ecs::Entity;

namespace {

// Traffic that remembers whom it was told to stop driving.
struct RecordingTraffic final : Host::TrafficControl {
    std::vector<const Host::TrafficVehicle*> stopped;
    std::vector<const Host::TrafficVehicle*> continued;
    void StopDriving(Host::TrafficVehicle& vehicle) override { stopped.push_back(&vehicle); }
    void ContinueDriving(Host::TrafficVehicle& vehicle) override { continued.push_back(&vehicle); }
    bool RemoveVehicle(Host::SceneObject&) override {
        ++removed;
        return false;
    }
    int removed = 0;
};

constexpr float kDelay = 0.55f; // not a whole number of frames

struct WreckGame : Testing::CarGame {
    Host::BehaviourRegistry registry;
    Host::Resources resources{scene, Host::ContentRoot(KESTRINE_CONTENT_DIR), registry};
    RecordingTraffic traffic;

    WreckGame() {
        config.carExplodedVfxDelay = kDelay;
        config.carExplosionRadius = 6;
        config.carExplosionImpulse = 800;
        config.carExplosionDamage = 150;
        config.carDestroyedMaterial.path = "Configs/CarDestroyedMaterial";
        Group<DieSystem, DeadCarVfxSystem>(
            [&](Host::Ecs::Systems& group) { group.Inject(resources).Inject<Host::TrafficControl>(traffic); });
    }

    // A traffic car with the effect objects of the content's cars: the
    // explosion and disappear effects (off), the body under its holder and
    // the camera shake, on the car's record in its entity.
    Entity Wreck(bool explosionOn = false) {
        const Entity car = Car("Car", {.at = {0, 0, 8}, .traffic = true});
        Host::SceneObject& object = ObjectOf(car);
        Host::SceneObject& explosion = scene.CreateObject("Explosion", &object);
        explosion.SetActive(explosionOn);
        Host::SceneObject& disappear = scene.CreateObject("DisappearVfx", &object);
        disappear.SetActive(false);
        Host::SceneObject& holder = scene.CreateObject("carHolder", &object);
        auto& body = scene.CreateObject("Body", &holder).AddBehaviour<Host::MeshRenderer>();
        CarComp& comp = Get<CarComp>(car);
        comp.explosion = explosion.Handle();
        comp.disappearVfx = disappear.Handle();
        comp.carHolder = holder.Handle();
        comp.bodyMeshRenderers = {HandleOf(body)};
        comp.impulseSource = HandleOf(object.AddBehaviour<Host::ImpulseSource>());
        comp.smoke.Get()->SetActive(true);
        Get<HealthComp>(car).health = 0;
        world->GetPool<DieComp>().Add(car);
        return car;
    }
    int Explosions() { return world->GetPool<ExplosionComp>().GetCount(); }
    // Frames of the wreck's delay after its first frame.
    int DelayFrames() const { return static_cast<int>(std::ceil(kDelay / delta)); }
    void ThroughTheDelay() { Frame(DelayFrames()); }
};

TEST(DeadCarVfx, ExplodesLiesAsAWreckDisappearsAndIsUnloaded) {
    WreckGame g;
    const Entity car = g.Wreck();
    const CarComp& comp = g.Get<CarComp>(car);
    Host::TrafficVehicle* vehicle = comp.trafficCar.Get();
    g.Frame();

    ASSERT_TRUE(g.Has<DeadCarVfxComp>(car));
    EXPECT_TRUE(g.Get<DeadCarVfxComp>(car).Started);
    EXPECT_TRUE(comp.explosion.Get()->ActiveSelf());
    ASSERT_EQ(g.Explosions(), 1);
    auto& blasts = g.world->GetPool<ExplosionComp>();
    const ExplosionComp& blast = blasts.Get(blasts.GetEntities()[0]);
    EXPECT_EQ(blast.Position, Host::Vector3(0, 0, 8)) << "at the car's driving behaviour";
    EXPECT_FLOAT_EQ(blast.Radius, 6);
    EXPECT_FLOAT_EQ(blast.Impulse, 800);
    EXPECT_FLOAT_EQ(blast.Damage, 150);
    EXPECT_EQ(g.traffic.stopped, (std::vector<const Host::TrafficVehicle*>{vehicle}));
    EXPECT_FALSE(vehicle->Enabled());
    EXPECT_FALSE(comp.smoke.Get()->ActiveSelf());
    ASSERT_TRUE(comp.bodyMeshRenderers[0]->SharedMaterial());
    EXPECT_EQ(comp.bodyMeshRenderers[0]->SharedMaterial()->name, "CarDestroyed");
    EXPECT_TRUE(comp.car.Get()->Enabled());
    EXPECT_FALSE(comp.wheels.Get()->ActiveSelf());
    EXPECT_TRUE(comp.wheelsControl.Get()->ActiveSelf());
    EXPECT_TRUE(g.Has<DroppedCarComp>(car));

    // The wreck lies for the delay, the explosion once.
    g.Frame(g.DelayFrames() - 1);
    EXPECT_TRUE(g.Has<DeadCarVfxComp>(car));
    EXPECT_FALSE(comp.disappearVfx.Get()->ActiveSelf());
    EXPECT_EQ(g.traffic.stopped.size(), 1u);
    g.Frame();
    EXPECT_FALSE(g.Has<DeadCarVfxComp>(car));
    EXPECT_TRUE(comp.disappearVfx.Get()->ActiveSelf());
    EXPECT_TRUE(comp.carHolder.Get()->ActiveSelf()) << "hidden one frame later";

    g.Frame();
    EXPECT_FALSE(comp.explosion.Get()->ActiveSelf());
    EXPECT_FALSE(comp.carHolder.Get()->ActiveSelf());
    EXPECT_TRUE(comp.rigidbody.Get()->IsKinematic());
    g.Get<HealthComp>(car).health = 0;
    comp.rigidbody.Get()->SetKinematic(true);

    g.Frame(static_cast<int>(DeadCarVfxSystem::DisappearTime / g.delta) - 2);
    EXPECT_FALSE(g.Has<UnloadComp>(car)) << "two seconds of game time";
    g.Frame(3);
    EXPECT_TRUE(g.Has<UnloadComp>(car));
    EXPECT_FLOAT_EQ(g.Get<HealthComp>(car).health, 100);
    EXPECT_FALSE(comp.rigidbody.Get()->IsKinematic());
    EXPECT_TRUE(g.traffic.continued.empty());
    EXPECT_EQ(g.traffic.removed, 0) << "unloading decides that";
}

// Blown up by other means: no second explosion, no traffic or look changes,
// but the delay and the disappearance run as usual.
TEST(DeadCarVfx, AnExplosionAlreadyOnSkipsTheSetUpButNotTheDisappearance) {
    WreckGame g;
    const Entity car = g.Wreck(true);
    const CarComp& comp = g.Get<CarComp>(car);
    g.Frame();
    EXPECT_TRUE(g.Get<DeadCarVfxComp>(car).Started);
    EXPECT_EQ(g.Explosions(), 0);
    EXPECT_TRUE(g.traffic.stopped.empty());
    EXPECT_TRUE(comp.trafficCar.Get()->Enabled());
    EXPECT_TRUE(comp.smoke.Get()->ActiveSelf());
    EXPECT_FALSE(g.Has<DroppedCarComp>(car));
    g.ThroughTheDelay();
    EXPECT_TRUE(comp.disappearVfx.Get()->ActiveSelf());
    g.Frame(static_cast<int>(DeadCarVfxSystem::DisappearTime / g.delta) + 2);
    EXPECT_TRUE(g.Has<UnloadComp>(car));
}

TEST(DeadCarVfx, ACarDeactivatedBeforeTheEndLosesItsSequenceAndIsNeverUnloaded) {
    WreckGame g;
    const Entity car = g.Wreck();
    g.Frame();
    g.ObjectOf(car).SetActive(false);
    g.Frame();
    EXPECT_FALSE(g.Has<DeadCarVfxComp>(car));
    g.ObjectOf(car).SetActive(true);
    g.Frame(static_cast<int>((kDelay + DeadCarVfxSystem::DisappearTime) / g.delta) + 4);
    EXPECT_FALSE(g.Get<CarComp>(car).disappearVfx.Get()->ActiveSelf());
    EXPECT_FALSE(g.Has<UnloadComp>(car));
}

// The routine holds the car by generation-checked handles: once the entity
// is gone (its id perhaps taken by a new one) or the car's object is
// destroyed, at whichever of its waits, it ends without touching anything.
TEST(DeadCarVfx, TheDisappearanceTouchesNothingOnceItsCarIsGone) {
    enum class Gone { Entity, Object };
    struct Case {
        const char* name;
        Gone gone;
        int framesAfterStart; // 0: in the frame before the hiding, 2: in the two-second wait
    };
    const Case cases[] = {
        {"entity, before the hiding", Gone::Entity, 0},
        {"entity, in the wait", Gone::Entity, 2},
        {"object, before the hiding", Gone::Object, 0},
        {"object, in the wait", Gone::Object, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WreckGame g;
        const Entity car = g.Wreck();
        CarComp comp = g.Get<CarComp>(car);
        Host::SceneObject& object = g.ObjectOf(car);
        g.Frame();
        g.ThroughTheDelay();
        ASSERT_TRUE(comp.disappearVfx.Get()->ActiveSelf()) << "the routine has started";
        g.Frame(c.framesAfterStart);
        const bool hidden = c.framesAfterStart > 0;
        ASSERT_EQ(!comp.carHolder.Get()->ActiveSelf(), hidden);
        Entity reused = 0;
        if (c.gone == Gone::Entity) {
            g.world->DelEntity(car);
            reused = g.world->NewEntity(); // the same id, another generation
            g.world->GetPool<HealthComp>().Add(reused).maxHealth = 100;
            g.world->GetPool<GameObjectComp>().Add(reused).GameObject = object.Handle();
            object.GetBehaviour<Host::Rigidbody>()->SetKinematic(true);
        } else {
            g.scene.Destroy(object);
        }
        g.Frame(static_cast<int>(DeadCarVfxSystem::DisappearTime / g.delta) + 4);
        if (c.gone == Gone::Entity) {
            ASSERT_EQ(reused, car) << "the freed id is reused";
            EXPECT_FALSE(g.Has<UnloadComp>(reused));
            EXPECT_FLOAT_EQ(g.Get<HealthComp>(reused).health, 0) << "not reset";
            EXPECT_TRUE(object.GetBehaviour<Host::Rigidbody>()->IsKinematic());
            EXPECT_EQ(comp.carHolder.Get()->ActiveSelf(), !hidden);
        } else {
            EXPECT_FALSE(comp.carHolder.Get()) << "destroyed with its car";
            EXPECT_EQ(g.world->GetPool<UnloadComp>().GetCount(), 0);
        }
    }
}

} // namespace
