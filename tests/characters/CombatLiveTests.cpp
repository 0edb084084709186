// Death, ragdolls and fear in the game's own composition: on the start scene
// a walker's lethal damage record touches another walker, who dies at the
// next death check, falls limp, becomes a corpse and is gone after the
// corpse delay; a third walker, pushed over by a ragdoll request, goes limp,
// blends into the stand-up pose, stands up and walks on. While animated a
// walker's bones are out of the physics step, limp they are in. The gang's shots at
// the player scare a walker standing beside them. The bat the player takes
// strikes a walker it touches.
#include "characters/damage/DamageComps.h"
#include "characters/death/DeathComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/HealthComp.h"
#include "core/data/PanicCommandComp.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/runner/ServiceLocator.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/input/InputModule.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"
#include "tests/support/EntityNamed.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Kestrine;
using Host::Ecs::Entity;
using Testing::EntityNamed;

// Two stories run side by side in one scene: the victim's death and the pushed walker's fall. The
// corpse delay that the first must wait out gives the second its time to get up and walk.
TEST(CombatLiveTest, AWalkersLethalHitKillsAnotherWhoseCorpseGoes) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        // A failed ASSERT returns from this lambda only; WithStartScene carries on after it.
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        auto& objects = world->GetPool<GameObjectComp>();
        std::vector<Entity> walkers;
        // A usable walker has an agent, health and a live MonoEntity; the last is needed because
        // the contact event refers to the victim through it.
        for (Entity e : world->GetPool<AgentComp>().GetEntities())
            if (world->GetPool<HealthComp>().Has(e) && objects.Has(e) && objects.Get(e).MonoEntity.Get())
                walkers.push_back(e);
        // The pushed one patrols, so it has somewhere to walk on to.
        auto patrols =
            std::find_if(walkers.begin(), walkers.end(), [&](Entity e) { return world->GetPool<PatrolComp>().Has(e); });
        ASSERT_NE(patrols, walkers.end());
        const Entity pushed = *patrols;
        // Erased only after the entity was copied, since erasing invalidates the iterator. The
        // dealer and the victim picked next are thus never the pushed walker.
        walkers.erase(patrols);
        ASSERT_GE(walkers.size(), 2u);
        const Entity dealer = walkers[0], victim = walkers[1];
        // Entity ids can be used again, so the id alone cannot prove later that the victim is
        // gone; the generation tells a successor apart.
        const int victimGen = world->GetEntityGen(victim);
        Host::SceneObject* victimObject = objects.Get(victim).Transform.Get();
        // The raw pointer serves while the corpse still exists. After the delay only the handle
        // may be asked, because it knows whether its object is alive.
        const Host::ObjectHandle victimHandle = victimObject->Handle();

        // The record on a blade of the dealer's, as an attack leaves it.
        Host::SceneObject& blade = app.engine.GetScene().CreateObject("Blade");
        auto& bladeLink = blade.AddBehaviour<MonoEntity>();
        const Entity record = world->NewEntity();
        // Ties the blade to the damage record, so that a contact sent by the blade leads to the
        // record and from there to the dealer.
        bladeLink.Make(*world, record);
        auto& damage = world->GetPool<DamageComp>().Add(record);
        damage.damage = 10000;
        damage.removeOnDamage = true;
        damage.dealerEntity = world->PackEntity(dealer);
        // The contact is written by hand in place of a physics overlap: the sender is the side
        // that carries the damage, the collider the one that is hit.
        auto& contact = world->GetPool<OnTriggerEnterEvent>().Add(world->NewEntity());
        contact.SenderMonoEntity = blade.GetHandle<MonoEntity>();
        contact.ColliderMonoEntity = objects.Get(victim).MonoEntity;

        auto& requests = world->GetPool<ActiveRagDollComp>();
        auto& ragdolls = world->GetPool<RagDollComp>();
        ASSERT_TRUE(ragdolls.Has(pushed));
        const Host::PhysicsWorld& physics = Host::PhysicsScene::Find(app.engine.GetScene())->World();
        // Whether all the walker's bones are in the physics step, or none.
        auto bonesInStep = [&](Entity e) -> std::optional<bool> {
            int in = 0, out = 0;
            for (const auto& handle : ragdolls.Get(e).rigidbodies)
                if (const Host::Rigidbody* bone = handle.Get()) ++(physics.InStep(bone->Id()) ? in : out);
            if (in > 0 && out > 0) return std::nullopt;
            return in > 0;
        };
        ASSERT_FALSE(ragdolls.Get(pushed).rigidbodies.empty());
        EXPECT_EQ(bonesInStep(pushed), false) << "animated bones stay out of the step";
        // The same kind of request that a death makes, here put on a living walker. The fields are
        // filled before the next frame, as the reference should not be kept while systems may
        // change the pool.
        ActiveRagDollComp& push = requests.Add(pushed);
        push.Time = 4;
        push.Direction = Host::Vector3(1, 0, 0);
        push.Impulse = 30;

        // Three frames take the contact through damage and the death check to the ragdoll.
        for (int i = 0; i < 3; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        // The test never asked for this request; it comes from the victim's death.
        EXPECT_TRUE(requests.Has(victim) && requests.Get(victim).Activated);
        ASSERT_TRUE(ragdolls.Has(victim) && ragdolls.Get(victim).root.Get());
        EXPECT_FALSE(ragdolls.Get(victim).root->GetBehaviour<Host::Rigidbody>()->IsKinematic()) << "the dead fall limp";
        EXPECT_TRUE(world->GetPool<DeadComp>().Has(victim));
        EXPECT_FALSE(world->GetPool<DeadComp>().Has(dealer));
        EXPECT_EQ(world->GetPool<LastDamageComp>().Get(victim).Reason, EDamageReasonType::Weapon);
        EXPECT_TRUE(world->GetPool<CorpseComp>().Has(victim));
        EXPECT_EQ(victimObject->Layer(), ServiceLocator::Get<GameConfig>()->deadLayer);

        const double delay = ServiceLocator::Get<GameConfig>()->npcCorpseDelayTime;
        // The corpse delay in frames, plus ten to spare for the rounding down and for the removal
        // itself.
        const int frames = static_cast<int>(delay / Host::Engine::kDefaultHeadlessDelta) + 10;
        Host::SceneObject* pushedObject = objects.Get(pushed).Transform.Get();
        Host::SceneObject* pushedHips = ragdolls.Get(pushed).root.Get();
        ASSERT_TRUE(pushedObject && pushedHips);
        // Each flag can only be set once the one before it is, so all four being true proves the
        // order of the phases and not just that each occurred.
        bool limp = false, blended = false, stoodUp = false, ended = false;
        float lowestHips = 10;
        Host::Vector3 whereItStood(0.0f);
        int framesSinceEnd = 0;
        for (int i = 0; i < frames; ++i) {
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            if (requests.Has(pushed)) {
                const ActiveRagDollComp& r = requests.Get(pushed);
                // Limp means activated but not yet blending or standing up, with the hips no
                // longer kinematic.
                const bool limpNow = r.Activated && !r.ResettingBones && !r.StandingUp &&
                                     !pushedHips->GetBehaviour<Host::Rigidbody>()->IsKinematic();
                // Checked once, on the first limp frame, when the bones should have just entered
                // the physics step.
                if (limpNow && !limp) {
                    EXPECT_EQ(bonesInStep(pushed), true) << "limp bones are simulated";
                }
                limp = limp || limpNow;
                blended = blended || (limp && r.ResettingBones);
                stoodUp = stoodUp || (blended && r.StandingUp);
                // Sampled only while the request exists; the starting value of 10 is far above any
                // height the hips should have.
                lowestHips = std::min(lowestHips, pushedHips->GetTransform().Position().y);
            } else if (stoodUp && !ended) {
                // The request has gone after standing up, which marks the end of the ragdoll. The
                // place is kept to measure the walk from.
                ended = true;
                whereItStood = pushedObject->GetTransform().Position();
            } else if (ended) {
                ++framesSinceEnd;
            }
        }
        EXPECT_TRUE(limp);
        EXPECT_TRUE(blended);
        EXPECT_TRUE(stoodUp);
        // Without an end, the recorded place would still be the origin and the walking check below
        // would mean nothing.
        ASSERT_TRUE(ended);
        // Standing hips are about 1.0 above the walker's origin, as checked below, so under 0.5
        // means he was really down.
        EXPECT_LT(lowestHips, 0.5f) << "the pushed walker lay on the ground";
        EXPECT_TRUE(pushedHips->GetBehaviour<Host::Rigidbody>()->IsKinematic()) << "animated again";
        EXPECT_EQ(bonesInStep(pushed), false) << "and out of the step again";
        EXPECT_NEAR(pushedHips->GetTransform().Position().y - pushedObject->GetTransform().Position().y, 1.0f, 0.05f)
            << "standing";
        // Makes sure the walker had enough frames after getting up before his progress is judged.
        ASSERT_GT(framesSinceEnd, 60);
        const Host::Vector3 now = pushedObject->GetTransform().Position();
        // Measured on the ground plane, so a change in height cannot pass for walking.
        EXPECT_GT(glm::length(Host::Vector3(now.x - whereItStood.x, 0, now.z - whereItStood.z)), 0.5f) << "walks on";
        EXPECT_NEAR(now.y, 0.0f, 0.1f);
        // Gone means either that the id is dead or that it now belongs to an entity of another
        // generation.
        EXPECT_FALSE(world->IsEntityAlive(victim) && world->GetEntityGen(victim) == victimGen);
        // The object may be destroyed or merely inactive; either counts as gone from the scene.
        EXPECT_FALSE(victimHandle.IsAlive() && victimHandle.Get()->ActiveInHierarchy());
        EXPECT_FALSE(world->GetPool<DeadComp>().Has(dealer));
    });
}

// The player walks up to the gang's corner, as the fight's script has him
// do; a walker stands right behind the first gang member, out of the line of
// fire. Every shot, the player's and the gang's, asks to scare everyone
// within the act radius of the shooter; the walker runs once the first
// shot's sphere reaches him, and not before.
TEST(CombatLiveTest, ShotsScareTheWalkersAroundTheShooter) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        Host::Scene& scene = app.engine.GetScene();
        auto entityOf = [&](const char* name) { return EntityNamed(scene, name); };
        const std::optional<Entity> walker = entityOf("Walker South");
        std::vector<Entity> shooters;
        // The order matters: index 1 is the first gang member, beside whom the walker is placed.
        for (const char* name : {"Player", "Gang Member 1", "Gang Member 2", "Gang Member 3"}) {
            const std::optional<Entity> e = entityOf(name);
            ASSERT_TRUE(e) << name;
            shooters.push_back(*e);
        }
        ASSERT_TRUE(walker);
        auto& objects = world->GetPool<GameObjectComp>();
        auto at = [&](Entity e) { return objects.Get(e).Transform->GetTransform().Position(); };
        const Host::Vector3 beside = at(shooters[1]) + Host::Vector3(0.5f, 0, 2.0f);
        Host::SceneObject* walkerObject = objects.Get(*walker).Transform.Get();
        ASSERT_TRUE(walkerObject->GetBehaviour<Host::NavMeshAgent>()->Warp(beside));
        // Without this his agent would set off for its old target and leave the place he was
        // warped to.
        world->GetPool<AgentComp>().Get(*walker).targetPoint = beside; // he waits there
        world->GetPool<HumanComp>().Get(*walker).panicProbability = 1; // every roll scares him
        // Kept to show at the end that no bullet touched him, so that the panic must come from the
        // shots' spheres.
        const float health = world->GetPool<HealthComp>().Get(*walker).health;

        Host::Input& input = Host::InputModule::Find(scene)->Input();
        // Almost full deflection, held until it is reset below, so the player keeps walking while
        // the frames run.
        input.SetControlValue(Host::kLeftStickControl, Host::Vector2(0.85f, 0.53f));
        const float actRadius = ServiceLocator::Get<GameConfig>()->playerConfig.actRadius;
        auto& commands = world->GetPool<PanicCommandComp>();
        auto& panics = world->GetPool<PanicComp>();
        int shots = 0;
        bool reached = false;
        // Ends at the first sphere that reaches the walker; the limit of 900 frames keeps a fight
        // that never starts from hanging the test.
        for (int frame = 0; frame < 900 && !reached; ++frame) {
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
            for (Entity e : commands.GetEntities()) {
                const PanicCommandComp& command = commands.Get(e);
                // Others may raise panic commands too. Only those centred within 0.01 of a
                // shooter's present position are taken as shots.
                if (std::none_of(shooters.begin(), shooters.end(),
                                 [&](Entity s) { return Host::Distance(command.Position, at(s)) < 0.01f; }))
                    continue;
                ++shots;
                EXPECT_FLOAT_EQ(command.Radius, actRadius);
                // Repeats the sphere test with the walker's own position, so the test knows from
                // which frame he is allowed to panic.
                reached = reached || Host::Distance(command.Position, at(*walker)) < command.Radius;
            }
            if (!reached) {
                // Until a sphere has taken him in he must stay calm, even if shots were fired
                // further off.
                ASSERT_FALSE(panics.Has(*walker)) << "scared before a shot reached him, frame " << frame;
            }
        }
        ASSERT_TRUE(reached) << shots << " shots, none near him";
        input.SetControlValue(Host::kLeftStickControl, Host::Vector2(0.0f));
        // The command was seen at the end of a frame; two more give it time to turn into a
        // PanicComp.
        for (int i = 0; i < 2; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_TRUE(panics.Has(*walker));
        EXPECT_FLOAT_EQ(world->GetPool<HealthComp>().Get(*walker).health, health) << "hit, not scared";
    });
}

// The bat hangs from a hand bone whose body detects nothing while the
// character is animated; its trigger still reports what it touches.
TEST(CombatLiveTest, TheBatInThePlayersHandStrikesAWalkerItTouches) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        Host::Scene& scene = app.engine.GetScene();
        auto entityOf = [&](const char* name) { return EntityNamed(scene, name); };
        const std::optional<Entity> player = entityOf("Player");
        const std::optional<Entity> walker = entityOf("Walker South");
        ASSERT_TRUE(player && walker);
        const Host::ResourceRef<GunConfig> bat{"Configs/Guns/Bat"};
        // Selecting is a request that systems carry out over later frames, so the loop below waits
        // up to ten for the holder to show the bat.
        world->GetPool<SelectGunComp>().Add(*player).GunConfig = bat;
        auto& holders = world->GetPool<GunHolderComp>();
        for (int i = 0; i < 10 && holders.Get(*player).gunConfigPath != bat; ++i)
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        const Host::SceneObject* model = holders.Get(*player).gunObject.Get();
        ASSERT_TRUE(model && holders.Get(*player).gunMonoEntity.Get()) << "the bat is not in his hand";

        // Armed as a swing leaves it (the first swing binds a fresh model's record).
        const MonoEntity* weapon = holders.Get(*player).gunMonoEntity.Get();
        // Waits for both parts: the weapon must be bound to a living entity, and that entity must
        // carry a DamageComp. Testing Alive first keeps a dead entity from being looked up.
        for (int i = 0; i < 5 && !(weapon->Alive() && world->GetPool<DamageComp>().Has(weapon->Entity())); ++i)
            app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        ASSERT_TRUE(weapon->Alive() && world->GetPool<DamageComp>().Has(weapon->Entity()));
        // Filled by hand so that no swing has to be timed. It is written before the next frame
        // runs, and the walker is moved into the bat only afterwards.
        DamageComp& record = world->GetPool<DamageComp>().Get(weapon->Entity());
        record.damage = 12;
        record.dealerEntity = world->PackEntity(*player);
        record.gunConfig = bat;
        const float health = world->GetPool<HealthComp>().Get(*walker).health;

        // The walker steps where the bat's head is.
        const Host::Vector3 head = model->GetTransform().TransformPoint(Host::Vector3(0, 0.6f, 0));
        // Dropped to ground height, since the walker has to be warped onto the navigation mesh.
        const Host::Vector3 under(head.x, 0, head.z);
        Host::SceneObject* walkerObject = world->GetPool<GameObjectComp>().Get(*walker).Transform.Get();
        ASSERT_TRUE(walkerObject->GetBehaviour<Host::NavMeshAgent>()->Warp(under));
        // Keeps him standing under the bat instead of walking back to his old target.
        world->GetPool<AgentComp>().Get(*walker).targetPoint = under;
        auto& last = world->GetPool<LastDamageComp>();
        // Stops at the first recorded damage, within ten frames.
        for (int i = 0; i < 10 && !last.Has(*walker); ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        ASSERT_TRUE(last.Has(*walker)) << "the bat touched nobody";
        EXPECT_EQ(last.Get(*walker).GunConfig, bat);
        EXPECT_EQ(last.Get(*walker).Reason, EDamageReasonType::Weapon);
        // Starts as -1 so that a failed unpack cannot match the player by chance.
        Entity dealer = -1;
        EXPECT_TRUE(world->Unpack(last.Get(*walker).DealerEntity, dealer) && dealer == *player);
        // Exactly one hit of 12: a touch counted twice by this frame would leave him lower.
        EXPECT_FLOAT_EQ(world->GetPool<HealthComp>().Get(*walker).health, health - 12);
    });
}
