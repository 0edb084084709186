// Death in the game's own composition: on the start scene a walker's lethal
// damage record touches another walker, who dies at the next death check,
// becomes a corpse and is gone after the corpse delay.
#include "characters/damage/DamageComps.h"
#include "characters/death/DeathComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/data/HealthComp.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/runner/ServiceLocator.h"
#include "host/scene/SceneObject.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Ecs::Entity;

TEST(CombatLiveTest, AWalkersLethalHitKillsAnotherWhoseCorpseGoes) {
    Kestrine::Testing::WithStartScene([](Host::AppContext& app) {
        Host::Ecs::World* world = nullptr;
        ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
        auto& objects = world->GetPool<GameObjectComp>();
        std::vector<Entity> walkers;
        for (Entity e : world->GetPool<AgentComp>().GetEntities())
            if (world->GetPool<HealthComp>().Has(e) && objects.Has(e) && objects.Get(e).MonoEntity.Get())
                walkers.push_back(e);
        ASSERT_GE(walkers.size(), 2u);
        const Entity dealer = walkers[0], victim = walkers[1];
        const int victimGen = world->GetEntityGen(victim);
        Host::SceneObject* victimObject = objects.Get(victim).Transform.Get();
        const Host::ObjectHandle victimHandle = victimObject->Handle();

        // The record on a blade of the dealer's, as an attack leaves it.
        Host::SceneObject& blade = app.engine.GetScene().CreateObject("Blade");
        auto& bladeLink = blade.AddBehaviour<MonoEntity>();
        const Entity record = world->NewEntity();
        bladeLink.Make(*world, record);
        auto& damage = world->GetPool<DamageComp>().Add(record);
        damage.damage = 10000;
        damage.removeOnDamage = true;
        damage.dealerEntity = world->PackEntity(dealer);
        auto& contact = world->GetPool<OnTriggerEnterEvent>().Add(world->NewEntity());
        contact.SenderMonoEntity = blade.GetHandle<MonoEntity>();
        contact.ColliderMonoEntity = objects.Get(victim).MonoEntity;

        for (int i = 0; i < 3; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_TRUE(world->GetPool<DeadComp>().Has(victim));
        EXPECT_FALSE(world->GetPool<DeadComp>().Has(dealer));
        EXPECT_EQ(world->GetPool<LastDamageComp>().Get(victim).Reason, EDamageReasonType::Weapon);
        EXPECT_TRUE(world->GetPool<CorpseComp>().Has(victim));
        EXPECT_EQ(victimObject->Layer(), ServiceLocator::Get<GameConfig>()->deadLayer);

        const double delay = ServiceLocator::Get<GameConfig>()->npcCorpseDelayTime;
        const int frames = static_cast<int>(delay / Host::Engine::kDefaultHeadlessDelta) + 10;
        for (int i = 0; i < frames; ++i) app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
        EXPECT_FALSE(world->IsEntityAlive(victim) && world->GetEntityGen(victim) == victimGen);
        EXPECT_FALSE(victimHandle.IsAlive() && victimHandle.Get()->ActiveInHierarchy());
        EXPECT_FALSE(world->GetPool<DeadComp>().Has(dealer));
    });
}
