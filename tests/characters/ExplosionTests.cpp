// Explosions: people knocked down once per blast, cars thrown once per
// body, health taken directly, destructibles asked to break, the delayed
// explosion of a scene object and the blasts of particles where they hit.
#include "characters/damage/DamageComps.h"
#include "characters/explosions/ExplosionComps.h"
#include "characters/explosions/ExplosionObject.h"
#include "characters/explosions/ExplosionSystem.h"
#include "characters/explosions/ParticleCollisionExplosionBehaviour.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/ColliderMonoEntity.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/HealthComp.h"
#include "core/runner/ServiceLocator.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/CapsuleCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/render/ParticleSystem.h"
#include "host/render/RenderStage.h"
#include "tests/characters/CharacterFixture.h"

namespace Kestrine::Testing {
namespace {

using Host::Ecs::Entity;

// Runs ExplosionSystem against a real physics scene and reads back the components it leaves on
// people, cars and destructibles. Linked, Person and Car build scene objects whose colliders name
// an entity, Explode queues a request on an entity of its own, and nothing happens to it until a
// frame runs. The builders must therefore come first, then the blasts, then Frame, then the
// checks. The last two tests raise their blasts from scene behaviours instead, which find the
// world through ServiceLocator, so they offer it with Reg partway through. The physics scene is
// shared by the colliders and the system and has to outlive the system group.
struct ExplosionGame : CharacterGame {
    std::unique_ptr<Host::PhysicsScene> physics = std::make_unique<Host::PhysicsScene>(engine);
    // The constructor names these layer numbers and the builders put objects on them, so number
    // and name have to stay paired.
    static constexpr int kNpc = 8, kTraffic = 9, kDestructibles = 10;

    ExplosionGame() {
        auto& layers = physics->World().Layers();
        layers.SetName(kNpc, "NPC");
        layers.SetName(kTraffic, "Traffic");
        layers.SetName(kDestructibles, "Destructibles");
        // Without gravity a body's speed comes from the blast alone, and people and cars stay at
        // the distances the tests count on.
        physics->World().SetGravity(Host::Vector3(0.0f));
        config.npcRagDollTime = 4;
        config.explosionTorque = 10;
        config.explosionDestructionRadiusMult = 2;
        config.explosionDestructionImpulse = 50;
        // The system is given the physics scene by reference, so the scene must exist before the
        // group is built.
        Group<ExplosionSystem>([this](Host::Ecs::Systems& group) { group.Inject(*physics); });
    }
    // Members of this struct are destroyed before those of its base, so physics would go first.
    // Resetting the systems here ends them while the scene they were given still exists.
    ~ExplosionGame() { systems.reset(); }

    Entity Linked(const char* name, Host::Vector3 at, int layer) {
        const Entity e = Bound(name, at);
        ObjectOf(e).SetLayer(layer);
        // Collider takes a handle to this behaviour, so an entity has to come from here before it
        // can own a collider.
        ObjectOf(e).AddBehaviour<MonoEntity>().Make(*world, e);
        return e;
    }
    // A collider on `on` that names `owner`'s entity.
    template <class C>
    C& Collider(Host::SceneObject& on, Entity owner) {
        C& collider = on.AddBehaviour<C>();
        // The link is looked up on the owner's object, not on the object holding the collider,
        // which lets a child part name its parent's entity.
        on.AddBehaviour<ColliderMonoEntity>().monoEntity = ObjectOf(owner).GetHandle<MonoEntity>();
        return collider;
    }
    Entity Person(Host::Vector3 at, bool kinematic = false) {
        const Entity e = Linked("Person", at, kNpc);
        ObjectOf(e).AddBehaviour<Host::Rigidbody>().SetKinematic(kinematic);
        Collider<Host::CapsuleCollider>(ObjectOf(e), e);
        Add<HumanComp>(e);
        HealthComp& health = Add<HealthComp>(e);
        health.health = health.maxHealth = 100;
        return e;
    }
    // A car whose one body carries `colliders` boxes on child objects.
    Entity Car(Host::Vector3 at, int colliders) {
        const Entity e = Linked("Car", at, kTraffic);
        ObjectOf(e).AddBehaviour<Host::Rigidbody>();
        for (int i = 0; i < colliders; ++i) {
            Host::SceneObject& part = scene.CreateObject("Part", &ObjectOf(e));
            part.SetLayer(kTraffic);
            // The boxes are spaced along z: three of them sit at 0, 0.5 and 1, all under the one
            // Rigidbody of the parent.
            part.GetTransform().SetLocalPosition({0, 0, static_cast<float>(i) * 0.5f});
            // Every part names the car itself, so a blast that overlaps three boxes meets the same
            // entity three times.
            Collider<Host::BoxCollider>(part, e);
        }
        Add<CarComp>(e);
        HealthComp& health = Add<HealthComp>(e);
        health.health = health.maxHealth = 100;
        return e;
    }
    void Explode(Host::Vector3 at, float radius = 5, float impulse = 300, float damage = 10) {
        // Each blast gets a new entity, so several calls before one Frame give several requests in
        // that frame.
        ExplosionComp& request = Add<ExplosionComp>(world->NewEntity());
        request.Position = at;
        request.Radius = radius;
        request.Impulse = impulse;
        request.Damage = damage;
    }
};

TEST(Explosions, TwoInAFramePushOnceAndRenewTheRagdollTime) {
    ExplosionGame game;
    const Entity person = game.Person({2, 0, 0});
    game.Explode({0, 0, 0}, 5, 300);
    // This blast comes from the far side and is three times as strong. Had it replaced the first,
    // the impulse would be 900 and the direction 2 - 4 = -2; the checks want 300 and 2, so the
    // first push stands.
    game.Explode({4, 0, 0}, 5, 900);
    game.Frame();
    ASSERT_TRUE(game.Has<ActiveRagDollComp>(person));
    const ActiveRagDollComp& ragdoll = game.Get<ActiveRagDollComp>(person);
    EXPECT_FLOAT_EQ(ragdoll.Impulse, 300);
    EXPECT_FLOAT_EQ(ragdoll.Direction.x, 2); // not normalised
    EXPECT_FLOAT_EQ(ragdoll.Time, 4);
    EXPECT_FLOAT_EQ(game.Get<HealthComp>(person).health, 80); // both take their damage
    EXPECT_EQ(game.Get<LastDamageComp>(person).Reason, EDamageReasonType::Explosion);
    EXPECT_EQ(game.Count<ExplosionComp>(), 0);
}

TEST(Explosions, AKinematicColliderIsIgnored) {
    ExplosionGame game;
    // Half a unit from the centre is well inside the radius of 5, so distance cannot be the reason
    // he is spared.
    const Entity person = game.Person({0.5f, 0, 0}, true);
    game.Explode({0, 0, 0});
    game.Frame();
    EXPECT_FALSE(game.Has<ActiveRagDollComp>(person));
    EXPECT_FLOAT_EQ(game.Get<HealthComp>(person).health, 100);
}

TEST(Explosions, AnImmortalsHealthStillDrops) {
    ExplosionGame game;
    const Entity person = game.Person({1, 0, 0});
    game.Get<HealthComp>(person).immortal = true;
    game.Get<HealthComp>(person).health = 5;
    game.Explode({0, 0, 0}, 5, 300, 10);
    game.Frame();
    // 5 - 10 = -5: the blast neither honours the immortal flag nor stops at zero.
    EXPECT_FLOAT_EQ(game.Get<HealthComp>(person).health, -5);
    // The request names no dealer, and the victim is then recorded as his own. Only the id is
    // compared here.
    EXPECT_EQ(game.Get<LastDamageComp>(person).DealerEntity.Id, static_cast<int32_t>(person));
}

TEST(Explosions, AThreeColliderCarIsHitOnceAndThrownLikeAOneColliderCar) {
    // Each call builds its own game, so the two cars never share a world or a physics scene.
    auto thrown = [](int colliders, float& health) {
        ExplosionGame game;
        const Entity car = game.Car({2, 0, 0}, colliders);
        game.Explode({0, 0, 0}, 5, 300, 10);
        game.Frame(2); // the push acts in the next physics step
        health = game.Get<HealthComp>(car).health;
        Host::Rigidbody* body = game.ObjectOf(car).GetBehaviour<Host::Rigidbody>();
        // The pair holds copies of both vectors, which it must, since the game and its body end
        // with this call.
        return std::make_pair(body->Velocity(), body->AngularVelocity());
    };
    float oneHealth = 0, threeHealth = 0;
    const auto one = thrown(1, oneHealth);
    const auto three = thrown(3, threeHealth);
    // Shows that the car moved at all; otherwise two cars at rest would satisfy the comparisons
    // below.
    EXPECT_GT(Host::Magnitude(one.first), 0.1f);
    EXPECT_NEAR(Host::Magnitude(three.first), Host::Magnitude(one.first), 1e-3f);
    EXPECT_NEAR(Host::Magnitude(three.second), Host::Magnitude(one.second), 1e-3f);
    EXPECT_FLOAT_EQ(oneHealth, 90);
    // Damage once per box would leave 100 - 3 x 10 = 70.
    EXPECT_FLOAT_EQ(threeHealth, 90);
}

TEST(Explosions, DestructiblesGetOneRequestAndKeepAnEarlierOne) {
    ExplosionGame game;
    const Entity wall = game.Linked("Wall", {6, 0, 0}, ExplosionGame::kDestructibles); // inside 5 x 2
    game.Collider<Host::BoxCollider>(game.ObjectOf(wall), wall);
    // It stands as far away as the wall, so the request it already carries is the only thing that
    // can keep its radius at 1.
    const Entity kept = game.Linked("Kept", {0, 0, 6}, ExplosionGame::kDestructibles);
    game.Collider<Host::BoxCollider>(game.ObjectOf(kept), kept);
    game.Add<ApplyDestructionComp>(kept).radius = 1;
    game.Explode({0, 0, 0}, 5);
    game.Frame();
    ASSERT_TRUE(game.Has<ApplyDestructionComp>(wall));
    const ApplyDestructionComp& request = game.Get<ApplyDestructionComp>(wall);
    EXPECT_FLOAT_EQ(request.radius, 10);
    // The force is the unit direction times the configured impulse, 1 x 50. Scaled by the full
    // offset of 6 it would be 300.
    EXPECT_NEAR(request.force.x, 50, 1e-4);
    EXPECT_FALSE(request.skipVfx);
    EXPECT_FLOAT_EQ(game.Get<ApplyDestructionComp>(kept).radius, 1);
}

TEST(ExplosionObjects, WaitForTheWorldThenExplodeAfterTheirDelay) {
    ExplosionGame game;
    Host::SceneObject& barrel = game.scene.CreateObject("Barrel");
    barrel.GetTransform().SetPosition({3, 0, 0});
    Host::SceneObject& effect = game.scene.CreateObject("Blast");
    effect.SetActive(false);
    auto& explosion = barrel.AddBehaviour<ExplosionObject>();
    explosion.Delay = 1;
    explosion.Radius = 4;
    explosion.Effect = effect.Handle();
    const Entity person = game.Person({3, 0, 1});
    // These frames must not count towards the delay. At 1/30 s each, 10 + 29 = 39 frames would
    // exceed the one second, yet the object has still not exploded after them. From Reg on, 29
    // frames are 0.97 s and 32 are 1.07 s.
    game.Frame(10); // no world offered yet
    EXPECT_FALSE(explosion.Exploded());
    ServiceLocator::Reg(game.world.get());
    game.Frame(29);
    EXPECT_FALSE(explosion.Exploded());
    game.Frame(3);
    EXPECT_TRUE(explosion.Exploded());
    EXPECT_TRUE(effect.ActiveSelf());
    // One more frame gives ExplosionSystem its turn at the request the object has raised.
    game.Frame();
    EXPECT_TRUE(game.Has<ActiveRagDollComp>(person));
}

// Sparks shot along +z at a wall 3 ahead, the behaviour at its defaults:
// each spark that hits asks for a harmless blast of radius 5 and impulse 300
// where it hit, which the system then serves. Hits before the world is
// offered explode nowhere.
TEST(ParticleExplosions, AtTheirDefaultsSparksBlastWhereTheyHitWithoutDamage) {
    ExplosionGame game;
    Host::RenderStage stage; // simulates the particles, as in the game
    stage.SetDrawing(false);
    stage.Install(game.engine);
    const Entity wall = game.Linked("Wall", {0, 0, 3}, ExplosionGame::kDestructibles);
    game.Collider<Host::BoxCollider>(game.ObjectOf(wall), wall).SetSize({4, 4, 0.2f});
    // He stands off the sparks' line, so they pass him, but about 1.75 from where they hit, inside
    // the blast's radius.
    const Entity person = game.Person({1.5f, 0, 2});
    Host::SceneObject& sparks = game.scene.CreateObject("Sparks");
    auto& particles = sparks.AddBehaviour<Host::ParticleSystem>();
    Host::ParticleEmitter& emitter = particles.emitter;
    emitter.looping = false;
    emitter.rateOverTime = 0;
    emitter.bursts = {{0.0f, 3}};
    // With no angle and no radius the three sparks fly the same line and hit the same spot.
    emitter.shapeAngle = 0;
    emitter.shapeRadius = 0;
    emitter.startSpeed = 30;
    emitter.collision = true;
    auto& blasts = sparks.AddBehaviour<ParticleCollisionExplosionBehaviour>();
    blasts._particles = sparks.GetHandle<Host::ParticleSystem>();
    EXPECT_EQ(blasts._damage, 0);
    EXPECT_EQ(blasts._impulse, 300);
    EXPECT_EQ(blasts._radius, 5);
    // Restarts the burst, since the emitter does not loop, and steps until a frame leaves requests
    // behind or 20 frames have passed. At 30 units a second a spark covers one unit a frame, so a
    // hit at 2.9 comes well within that.
    auto blast = [&] {
        particles.Stop(true, true);
        particles.Play();
        // Holds copies, because the next frame serves the requests and removes them from the pool.
        std::vector<ExplosionComp> made;
        for (int i = 0; i < 20 && made.empty(); ++i) {
            game.Frame();
            for (Entity e : game.world->GetPool<ExplosionComp>().GetEntities())
                made.push_back(game.Get<ExplosionComp>(e));
        }
        return made;
    };

    // This run has to come before Reg: the sparks hit the wall here too, but with no world offered
    // the hits are not even counted.
    EXPECT_TRUE(blast().empty());
    EXPECT_EQ(blasts.ExplosionCount(), 0);
    ServiceLocator::Reg(game.world.get());
    const std::vector<ExplosionComp> made = blast();
    ASSERT_EQ(made.size(), 3u);
    for (const ExplosionComp& request : made) {
        EXPECT_NEAR(request.Position.z, 2.9f, 1e-3f); // the wall's near face
        EXPECT_FLOAT_EQ(request.Radius, 5);
        EXPECT_FLOAT_EQ(request.Impulse, 300);
        EXPECT_FLOAT_EQ(request.Damage, 0);
    }
    game.Frame();
    EXPECT_EQ(game.Count<ExplosionComp>(), 0);
    EXPECT_TRUE(game.Has<ActiveRagDollComp>(person));
    // A blast without damage still knocks him down, but takes nothing from his health.
    EXPECT_FLOAT_EQ(game.Get<HealthComp>(person).health, 100);
    EXPECT_TRUE(game.Has<ApplyDestructionComp>(wall));
}

} // namespace
} // namespace Kestrine::Testing
