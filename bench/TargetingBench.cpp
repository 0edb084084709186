// Detection, selection, leaving, aiming and attacking for 40 NPC gun holders
// in battle mode, each with the same 200 candidates inside its sphere (8000
// trigger-stay contacts a frame). Target: the frame's targeting under
// 0.3 ms. The rival examines the contacts holder by holder, walking every
// contact for every holder, in place of the one walk detection makes.
#include "characters/attack/AimSystem.h"
#include "characters/attack/AttackComps.h"
#include "characters/attack/AttackSystem.h"
#include "characters/guns/GunComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "characters/targets/AttackTargetDetectSystem.h"
#include "characters/targets/AttackTargetLeaveSystem.h"
#include "characters/targets/AttackTargetSelectSystem.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoEntity.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/physics/PhysicsEventComps.h"
#include "host/random/SeededRandom.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

using namespace Kestrine;
using Host::Ecs::Entity;

// Measures gun targeting with the whole chain of systems running, so that only detection differs
// between the two benchmarks. Build lays out the candidates, then the holders with one contact
// entity per holder and candidate pair, and registers detection ahead of the systems that work on
// targets. Detection turns contacts into target lists stored on the holders, and those lists carry
// over from one run to the next. After timing, their total length is reported so the variants can
// be compared.
constexpr int kHolders = 40;
constexpr int kCandidates = 200;

// The rival of detection's contact walk: every holder walks every contact.
class PerHolderDetect final : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem {
public:
    void Init(Host::Ecs::Systems& systems) override {
        _world = &systems.GetWorld();
        _holders = &systems.GetFilter<Host::Ecs::Inc<GunHolderComp, FractionComp, BattleModeComp>>();
        _stays = &systems.GetFilter<Host::Ecs::Inc<OnTriggerStayEvent>>();
    }
    void Run(Host::Ecs::Systems&) override {
        auto& stays = _world->GetPool<OnTriggerStayEvent>();
        auto& holders = _world->GetPool<GunHolderComp>();
        auto& fractions = _world->GetPool<FractionComp>();
        auto& attackables = _world->GetPool<AttackableComp>();
        auto& lists = _world->GetPool<AttackTargetsComp>();
        for (Entity e : *_holders) {
            const GunHolderComp& holder = holders.Get(e);
            // With 40 holders and 8000 contacts this body is entered 320,000 times a run, yet only
            // 200 contacts per holder name that holder as sender.
            for (Entity c : *_stays) {
                const OnTriggerStayEvent& stay = stays.Get(c);
                const MonoEntity* sender = stay.SenderMonoEntity.Get();
                const MonoEntity* other = stay.ColliderMonoEntity.Get();
                // The order of these tests matters: handles are checked for null before Alive is
                // called, and the sender's entity is compared only once both sides are known to be
                // alive.
                if (!sender || !other || !sender->Alive() || !other->Alive() || sender->Entity() != e) continue;
                const Entity candidate = other->Entity();
                if (!attackables.Has(candidate) || !fractions.Has(candidate)) continue;
                // The fraction set is dereferenced unchecked, so a holder must have one before
                // detection runs; Build assigns it.
                if (!Contains(*holder.autoAttackFractions, fractions.Get(candidate).fraction)) continue;
                // The list is added on the first accepted contact, so a holder that accepts none
                // gets no component.
                AttackTargetsComp& list = lists.Has(e) ? lists.Get(e) : lists.Add(e);
                const auto packed = _world->PackEntity(candidate);
                // The same contacts return on the next run, so without this search the list would
                // gain duplicates each time. The search is linear: with 150 targets already listed
                // in contact order, finding them all again takes 1 + 2 + ... + 150 = 11,325
                // comparisons per holder.
                if (std::find(list.Targets.begin(), list.Targets.end(), packed) == list.Targets.end())
                    list.Targets.push_back(packed);
            }
        }
    }

private:
    Host::Ecs::World* _world = nullptr;
    Host::Ecs::Filter* _holders = nullptr;
    Host::Ecs::Filter* _stays = nullptr;
};

struct Fight {
    Host::Engine engine;
    Host::Scene& scene = engine.GetScene();
    std::unique_ptr<Host::Ecs::World> world = std::make_unique<Host::Ecs::World>();
    std::unique_ptr<Host::Ecs::Systems> systems;
    GameConfig config;
    EventBus bus{8, 8};
    Host::SeededRandom random{1};

    Entity Made(const char* name, Host::Vector3 at) {
        Host::SceneObject& object = scene.CreateObject(name);
        object.GetTransform().SetPosition(at);
        const Entity e = world->NewEntity();
        // Gives the scene object a way back to its entity. Contacts carry MonoEntity handles, and
        // detection reads the sender and the candidate through them.
        object.AddBehaviour<MonoEntity>().Make(*world, e);
        // Handles both cases, whether or not the entity already has a GameObjectComp after Make,
        // so Add is called only when it is absent.
        auto& link = world->GetPool<GameObjectComp>().Has(e) ? world->GetPool<GameObjectComp>().Get(e)
                                                             : world->GetPool<GameObjectComp>().Add(e);
        link.GameObject = link.Transform = object.Handle();
        link.MonoEntity = object.GetHandle<MonoEntity>();
        return e;
    }

    template <class Detect>
    void Build() {
        auto gun = std::make_shared<GunConfig>();
        gun->attackRadius = 15;
        gun->upTime = 0.5f;
        std::vector<Entity> candidates;
        for (int i = 0; i < kCandidates; ++i) {
            // Distances cycle from 4 to 20 around the origin. Holders stand at most about 4.5 from
            // it, so a candidate at 20 is over 15 away from any of them, outside the gun's attack
            // radius.
            const float angle = static_cast<float>(i) * 0.7f, distance = 4.0f + static_cast<float>(i % 17);
            const Entity c =
                Made("Candidate", Host::Vector3(std::cos(angle) * distance, 0, std::sin(angle) * distance));
            world->GetPool<AttackableComp>().Add(c);
            // One candidate in four is Undefined, which the holders' fraction set does not
            // contain. That leaves 150 of the 200 to be accepted.
            world->GetPool<FractionComp>().Add(c).fraction = i % 4 == 0 ? Fraction::Undefined : Fraction::Player;
            candidates.push_back(c);
        }
        for (int h = 0; h < kHolders; ++h) {
            // Eight columns and five rows, one unit apart, with x from -4 to 3 and z from -2 to 2.
            // Holder 13 gets column 5 and row 1, so it stands at (1, 0, -1).
            const Entity e =
                Made("Holder", Host::Vector3(static_cast<float>(h % 8) - 4, 0, static_cast<float>(h / 8) - 2));
            auto& holder = world->GetPool<GunHolderComp>().Add(e);
            holder.gunConfig = gun;
            holder.autoAttackFractions = FractionSet{Fraction::Player};
            world->GetPool<FractionComp>().Add(e).fraction = Fraction::Enemies;
            world->GetPool<BattleModeComp>().Add(e).alwaysOn = true;
            world->GetPool<GunDelayComp>().Add(e).Time = 1e9f; // aiming, never firing
            // Each contact is an entity of its own, which lets one holder have 200 at once. The
            // candidates must exist by now, because the contact copies their MonoEntity handle.
            for (Entity c : candidates) {
                auto& stay = world->GetPool<OnTriggerStayEvent>().Add(world->NewEntity());
                stay.SenderMonoEntity = world->GetPool<GameObjectComp>().Get(e).MonoEntity;
                stay.ColliderMonoEntity = world->GetPool<GameObjectComp>().Get(c).MonoEntity;
            }
        }
        systems = std::make_unique<Host::Ecs::Systems>(*world);
        // Detection is registered first so the later systems can work on lists filled in the same
        // run.
        systems->Add<Detect>();
        systems->Add<AttackTargetSelectSystem>();
        systems->Add<AttackTargetLeaveSystem>();
        systems->Add<AimSystem>();
        systems->Add<AttackSystem>();
        // The attack components are cleared after AttackSystem, at the end of the chain.
        // Trigger-stay events are not listed for removal here, and the rival reads the same ones
        // on each run.
        systems->DelHere<CanAttackComp>();
        systems->DelHere<AttackComp>();
        systems->Inject(engine.GetTime()).Inject(config).Inject(bus).Inject<Host::IRandom>(random);
        systems->Init();
        engine.RunFrame(1.0 / 60.0); // a frame's delta for the systems to read
    }
};

template <class Detect>
void Targeting(benchmark::State& state) {
    Fight fight;
    fight.Build<Detect>();
    for (auto _ : state) fight.systems->Run();
    int listed = 0;
    // Summed outside the timed loop, after the last run. Detection can list at most 40 x 150 =
    // 6000 targets in the rival, and the figure shows what remains once the whole chain has run.
    for (Entity e : fight.world->GetPool<AttackTargetsComp>().GetEntities())
        listed += static_cast<int>(fight.world->GetPool<AttackTargetsComp>().Get(e).Targets.size());
    state.counters["listed"] = listed;
}

void BM_Targeting_OneContactWalk(benchmark::State& state) { Targeting<AttackTargetDetectSystem>(state); }
void BM_Targeting_WalkPerHolder(benchmark::State& state) { Targeting<PerHolderDetect>(state); }

BENCHMARK(BM_Targeting_OneContactWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Targeting_WalkPerHolder)->Unit(benchmark::kMicrosecond);

} // namespace
