/*
 * Drives EcsSystemsRunner through start-up, physics steps, frames and teardown with small systems
 * that log their calls. StartUp builds two groups from the order tables and the registry and
 * offers them services from the static ServiceLocator. The journal records the order of calls,
 * while events and components left in the bus and world show which clean-up has run. StartUp must
 * come before any run, and Teardown ends the world as well as the groups.
 */
#include "core/RegisterCore.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/runner/EcsSystemsRunner.h"
#include "core/runner/ServiceLocator.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Ecs::Systems;

namespace {
struct TriggerStay {};
struct TriggerEnter {};
struct Journal {
    std::vector<std::string> Lines;
};

// Writes its steps into the offered journal.
class Step : public Host::Ecs::IInitSystem, public Host::Ecs::IRunSystem, public Host::Ecs::IDestroySystem {
public:
    explicit Step(std::string tag) : _tag(std::move(tag)) {}
    void Init(Systems& systems) override {
        // Fails when the journal isn't offered, which the last test relies on. Run and Destroy use
        // the stored pointer, so Init has to come first.
        _journal = &systems.Get<Journal>();
        _journal->Lines.push_back("init " + _tag);
    }
    void Run(Systems&) override { _journal->Lines.push_back("run " + _tag); }
    void Destroy(Systems&) override { _journal->Lines.push_back("destroy " + _tag); }

private:
    std::string _tag;
    Journal* _journal = nullptr;
};

// Leaves an event behind and then throws, so a test can tell whether the end of the frame still
// runs after a failure.
class Raiser : public Host::Ecs::IRunSystem {
public:
    void Run(Systems& systems) override {
        systems.Get<EventBus>().NewEventSingleton<HealthChangeEvent>();
        throw std::runtime_error("broken system");
    }
};

struct RunnerFixture : ::testing::Test {
    Host::Ecs::World world;
    EventBus bus{8, 8};
    Journal journal;
    EcsSystemsRegistry registry;
    EcsFrameOrder order;

    void SetUp() override {
        // The locator is static, so entries from an earlier test could still be there.
        ServiceLocator::Clear();
        // The locator gets plain pointers to fixture members. TearDown clears them before the
        // members are destroyed.
        ServiceLocator::Reg<Host::Ecs::World>(&world);
        ServiceLocator::Reg<EventBus>(&bus);
        ServiceLocator::Reg<Journal>(&journal);
        RegisterCoreSystems(registry);
        // The lambda keeps only the pointer, which stays valid because string literals last for
        // the whole program.
        for (const char* tag : {"A", "B", "C"})
            registry.Add(std::string("System") + tag, [tag](EcsBuildContext&) { return std::make_unique<Step>(tag); });
        registry.Add<Raiser>();
        registry.AddCleaner<TriggerStay>();
        registry.AddCleaner<TriggerEnter>();
        // Rows are built in the order written, not sorted by number: those with 0 stay behind 1 to
        // 4. NotBuiltYet has no registry entry and is passed over.
        order.Frame = {{1, "SystemA"},
                       {2, "NotBuiltYet"},
                       {3, "SystemB"},
                       {4, "SystemC"},
                       {0, kInvokeSystemName},
                       {0, kDestroyEventsSystemName},
                       {0, "Cleaner<TriggerEnter>"}};
        order.Physics = {{0, "Cleaner<TriggerStay>"}};
        // Only the frame group is offered the journal, since the Step systems run there.
        order.FrameOffers = {OfferService<EventBus>(), OfferService<Journal>()};
        order.PhysicsOffers = {OfferService<EventBus>()};
    }
    void TearDown() override { ServiceLocator::Clear(); }

    static std::vector<std::string> Names(const Systems& systems) {
        std::vector<std::string> names;
        for (int i = 0; i < systems.GetCount(); ++i) names.push_back(systems.GetName(i));
        return names;
    }
};
} // namespace

TEST_F(RunnerFixture, BuildsTheRegisteredEntriesInTableOrder) {
    EcsSystemsRunner runner;
    bool told = false;
    order.AfterStartUp = {[&] { told = true; }};
    runner.StartUp(order, registry);
    EXPECT_TRUE(told);
    EXPECT_EQ(Names(*runner.GetSystems()), (std::vector<std::string>{"SystemA", "SystemB", "SystemC", "InvokeSystem",
                                                                     "DestroyEventsSystem", "Cleaner<TriggerEnter>"}));
    EXPECT_EQ(Names(*runner.GetPhysicsSystems()), (std::vector<std::string>{"Cleaner<TriggerStay>"}));
    // StartUp has already called Init on each step, in table order, before any frame runs.
    EXPECT_EQ(journal.Lines, (std::vector<std::string>{"init A", "init B", "init C"}));
    runner.RunFrame();
    EXPECT_EQ(journal.Lines.back(), "run C");
    runner.Teardown();
}

TEST_F(RunnerFixture, PhysicsStepCleansTriggerStayFrameCleansTriggerEnter) {
    EcsSystemsRunner runner;
    runner.StartUp(order, registry);
    auto& stay = world.GetPool<TriggerStay>();
    auto& enter = world.GetPool<TriggerEnter>();
    // Two physics steps before a frame: each step replaces the stay events,
    // the enter events of both steps reach the frame.
    std::vector<Host::Ecs::PackedEntity> stays;
    for (int step = 0; step < 2; ++step) {
        // The step runs before the new events are added, as in the game, where contacts are
        // reported after the group has cleaned up.
        runner.RunPhysicsStep();
        Host::Ecs::Entity s = world.NewEntity();
        stay.Add(s);
        // An entity dies with its last component and its number may be used again. The packed form
        // tells the old entity from a new one with the same number.
        stays.push_back(world.PackEntity(s));
        enter.Add(world.NewEntity());
    }
    EXPECT_EQ(stay.GetCount(), 1);
    Host::Ecs::Entity out;
    EXPECT_FALSE(world.Unpack(stays[0], out));
    EXPECT_TRUE(world.Unpack(stays[1], out));
    EXPECT_EQ(enter.GetCount(), 2);
    runner.RunFrame();
    EXPECT_EQ(enter.GetCount(), 0);
    EXPECT_EQ(stay.GetCount(), 1); // seen again by the next frame until a step runs
    runner.Teardown();
}

TEST_F(RunnerFixture, TeardownReversesDestructionAndClearsEverything) {
    EcsSystemsRunner runner;
    int worldTold = 0;
    // Adds 1 for a live world and 10 for null, so 11 means one call at start-up and one at
    // teardown.
    order.WorldListeners = {[&](Host::Ecs::World* w) { worldTold += w ? 1 : 10; }};
    runner.StartUp(order, registry);
    // This event and the component below are left over on purpose, so that teardown has something
    // to clear.
    bus.NewEventSingleton<GameOverEvent>();
    world.GetPool<TriggerStay>().Add(world.NewEntity());
    runner.Teardown();
    EXPECT_EQ(worldTold, 11);
    std::vector<std::string> tail(journal.Lines.end() - 3, journal.Lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"destroy C", "destroy B", "destroy A"}));
    EXPECT_FALSE(world.IsAlive());
    EXPECT_FALSE(bus.HasEventSingleton<GameOverEvent>());
    EventBus* found = nullptr;
    EXPECT_FALSE(ServiceLocator::TryGet(found));
    EXPECT_FALSE(runner.IsStarted());
    runner.RunFrame(); // nothing left to run
}

TEST_F(RunnerFixture, AThrowingSystemIsLoggedAndTheFrameEndStillRuns) {
    // Position 1 is right after SystemA, so B and C come later and show whether the frame goes on.
    order.Frame.insert(order.Frame.begin() + 1, {2, "Raiser"});
    EcsSystemsRunner runner;
    runner.StartUp(order, registry);
    world.GetPool<TriggerEnter>().Add(world.NewEntity());
    // Capturing starts after StartUp, so only messages from the frame are searched.
    Host::LogCapture log;
    runner.RunFrame();
    EXPECT_TRUE(log.Contains("Raiser"));
    EXPECT_TRUE(log.Contains("broken system"));
    EXPECT_EQ(journal.Lines.back(), "run C");
    EXPECT_FALSE(bus.HasEventSingleton<HealthChangeEvent>()); // deletion ran
    EXPECT_EQ(world.GetPool<TriggerEnter>().GetCount(), 0);   // end cleaner ran
    // With rethrow on, the same exception reaches the caller instead of ending in the log.
    runner.SetRethrow(true);
    EXPECT_THROW(runner.RunFrame(), std::runtime_error);
    runner.Teardown();
}

TEST_F(RunnerFixture, MissingOfferFailsStartUpNamingTheSystem) {
    order.FrameOffers = {OfferService<EventBus>()};
    EcsSystemsRunner runner;
    try {
        runner.StartUp(order, registry);
        // Reached only if StartUp didn't throw.
        FAIL();
    } catch (const std::logic_error& error) {
        // SystemA is the first row whose Init asks for the journal, so the message has to name it
        // and the missing type.
        EXPECT_NE(std::string(error.what()).find("SystemA"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("Journal"), std::string::npos);
    }
    EXPECT_FALSE(runner.IsStarted());
}
