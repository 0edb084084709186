// A parked car of the start scene wrecked through the game's own
// composition: its health runs out, it burns, dies, explodes, lies burnt for
// the configured delay, disappears and is unloaded (a car out of traffic for
// good is destroyed).
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/CarComp.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/runner/ServiceLocator.h"
#include "host/render/MeshRenderer.h"
#include "host/scene/Scene.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

using namespace Kestrine;

namespace {

// Times in seconds from the moment the health is set to zero. Each stays at -1 until its event is
// seen, and the record lives outside the scene callback so that it can be judged after the scene
// has ended.
struct WreckRecord {
    double died = -1, exploded = -1, disappeared = -1, gone = -1;
    bool burntLook = false;
};

} // namespace

// A failed ASSERT inside the callback leaves only the callback. The times then keep their -1 and
// the first check after it stops the test.
TEST(WreckLive, AParkedCarBurnsExplodesDisappearsAndIsUnloaded) {
    WreckRecord r;
    float delay = 0;
    Testing::WithStartScene([&](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        GameConfig* config = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        ASSERT_TRUE(ServiceLocator::TryGet(config) && config);
        delay = config->carExplodedVfxDelay;
        // The parked car farthest from the player, out of the blast's reach.
        const Host::Ecs::Entity player = world->GetPool<PlayerComp>().GetEntities().front();
        const Host::Vector3 at =
            world->GetPool<GameObjectComp>().Get(player).GameObject.Get()->GetTransform().Position();
        Host::SceneObject* carObject = nullptr;
        float farthest = 0;
        for (MonoEntity* mono : app.engine.GetScene().FindAll<MonoEntity>()) {
            // Skips objects whose entity is gone and entities that are not cars.
            if (!mono->Alive() || !world->GetPool<CarComp>().Has(mono->Entity())) continue;
            const float d = Host::Distance(mono->Object().GetTransform().Position(), at);
            if (d > farthest) {
                farthest = d;
                carObject = &mono->Object();
            }
        }
        ASSERT_NE(carObject, nullptr);
        // The car's object and entity both disappear during the test, so they are held by a handle
        // and a packed entity that can be checked each frame, not by pointer or bare id.
        const Host::ObjectHandle handle = carObject->Handle();
        const Host::Ecs::PackedEntityWithWorld car = carObject->GetBehaviour<MonoEntity>()->PackedEntity();
        Host::Ecs::World* carWorld = nullptr;
        Host::Ecs::Entity e = 0;
        ASSERT_TRUE(car.Unpack(carWorld, e));
        // A copy, so the explosion and effect references can still be read without going back to
        // the entity's component.
        const CarComp comp = world->GetPool<CarComp>().Get(e);
        ASSERT_TRUE(comp.explosion.Get() && comp.disappearVfx.Get() && !comp.bodyMeshRenderers.empty());
        world->GetPool<HealthComp>().Get(e).health = 0; // as the last hit leaves it

        const double start = app.engine.GetTime().TimeSinceStart();
        // At most 1200 frames, so a car that is never unloaded fails the test instead of hanging
        // it.
        for (int i = 0; i < 60 * 20 && r.gone < 0; ++i) {
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            const double now = app.engine.GetTime().TimeSinceStart() - start;
            // Comes before the checks below, which dereference the car's effect objects and so
            // need the car to exist.
            if (!handle.Get()) {
                r.gone = now;
                break;
            }
            // The test for a negative time makes each event record its first frame only.
            if (r.died < 0 && car.Unpack(carWorld, e) && world->GetPool<DeadCarVfxComp>().Has(e)) r.died = now;
            if (r.exploded < 0 && comp.explosion.Get()->ActiveSelf()) {
                r.exploded = now;
                const Host::MeshRenderer* body = comp.bodyMeshRenderers[0].Get();
                // Read in the very frame the explosion shows, so the burnt material must be in
                // place by then and not some frames later.
                r.burntLook = body && body->SharedMaterial() && body->SharedMaterial()->name == "CarDestroyed";
            }
            if (r.disappeared < 0 && comp.disappearVfx.Get()->ActiveSelf()) r.disappeared = now;
        }
    });
    // Has to stop the test: if nothing had happened, died and exploded would both be -1 and the
    // next comparison would pass with a difference of 0.
    ASSERT_GT(r.died, 0) << "burnt out";
    EXPECT_NEAR(r.exploded, r.died, 0.05) << "on the wreck's first frame";
    EXPECT_TRUE(r.burntLook);
    // With a delay of 3 s and an explosion at 5 s, the effect must start between 7.95 s and 8.05
    // s.
    EXPECT_NEAR(r.disappeared - r.exploded, delay, 0.05);
    EXPECT_NEAR(r.gone - r.disappeared, 2.0, 0.1) << "unloaded two seconds later, destroyed";
}
