#include "core/events/EventBus.h"
#include "core/events/GameEventOrders.h"
#include "core/events/GameEvents.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>
#include <vector>

using namespace Kestrine;

namespace {
// The end of a frame: dispatch, then deletion, as the runner places them.
struct FrameEnd {
    Host::Ecs::World world;
    EventBus bus{8, 8};
    Host::Ecs::Systems systems{world};
    FrameEnd() {
        auto invoke = bus.NewInvokeSystem();
        RegisterDispatchedEvents(*invoke);
        auto destroy = bus.GetDestroyEventsSystem(16);
        RegisterDeletedEvents(*destroy);
        systems.Add(std::move(invoke)).Add(std::move(destroy));
        systems.Init();
    }
};
} // namespace

namespace {
template <typename... T>
struct Types {};

// Handed out and then ended at the end of every frame.
using DispatchedSingletons =
    Types<GameOverEvent, PlayerDistrictChangedEvent, PlayerLevelUpEvent, PlayerWantedEvent, PlayerExpChangedEvent,
          GunDataUpdatedEvent, InCarEvent, OutCarEvent, CreatePlayerEvent, HealthChangeEvent, InBattleModeEvent,
          OutBattleModeEvent, QuestAddEvent, QuestTaskAddEvent, QuestUpdateEvent, QuestListUpdateEvent,
          QuestCompleteEvent, QuestFailedEvent, QuestTaskCompleteEvent, PlayerPlayDamageEffectEvent>;
using DispatchedReplicants = Types<DropCollectedEvent>;
// Ended at the end of every frame without being handed out.
using DeletedOnlySingletons =
    Types<CutsceneEndEvent, RefillAmmoEvent, CarStealEvent, ActivateBattleModeEvent, DeactivateBattleModeEvent>;
using DeletedOnlyReplicants = Types<ClothingWearingEvent, CarDestroyedEvent, DamageEvent, KilledEvent>;
// Neither: the gameplay system that raised one ends it.
using EndedByGameplay = Types<LeaveCarEvent, NoAmmoEvent, RobEvent, WantedEndEvent>;

template <typename E>
std::string NameOf() {
    return typeid(E).name();
}

// Each type of a list raised once (a replicant twice), heard by a counter.
struct Raised {
    explicit Raised(FrameEnd& raisedIn) : frame(raisedIn) {}
    FrameEnd& frame;
    std::map<std::string, int> heard;
    std::vector<std::unique_ptr<IDisposable>> subscriptions;

    template <typename... E>
    void Singletons(Types<E...>) {
        (Singleton<E>(), ...);
    }
    template <typename E>
    void Singleton() {
        subscriptions.push_back(frame.bus.SubSingleton<E>([this](E) { ++heard[NameOf<E>()]; }));
        frame.bus.template NewEventSingleton<E>();
    }
    template <typename... E>
    void Replicants(Types<E...>) {
        (Replicant<E>(), ...);
    }
    template <typename E>
    void Replicant() {
        subscriptions.push_back(frame.bus.Sub<E>([this](E) { ++heard[NameOf<E>()]; }));
        frame.bus.template NewEvent<E>();
        frame.bus.template NewEvent<E>();
    }
};

template <typename... E>
void ExpectSingletons(const Raised& raised, Types<E...>, int heard, bool remains) {
    for (const auto& [name, has] : {std::pair{NameOf<E>(), raised.frame.bus.template HasEventSingleton<E>()}...}) {
        const auto found = raised.heard.find(name);
        EXPECT_EQ(found == raised.heard.end() ? 0 : found->second, heard) << name;
        EXPECT_EQ(has, remains) << name;
    }
}
template <typename... E>
void ExpectReplicants(const Raised& raised, Types<E...>, int heard, bool remains) {
    for (const auto& [name, has] : {std::pair{NameOf<E>(), raised.frame.bus.template HasEvents<E>()}...}) {
        const auto found = raised.heard.find(name);
        EXPECT_EQ(found == raised.heard.end() ? 0 : found->second, heard) << name;
        EXPECT_EQ(has, remains) << name;
    }
}
} // namespace

// Every event type raised at once: each one the frame hands out is heard
// exactly once per event and ended, each one it only ends is never heard,
// and the ones gameplay ends itself survive the frame end untouched.
TEST(EventDispatch, EachEventTypeIsHandedOutEndedOrLeftAsItsListSays) {
    FrameEnd frame;
    Raised raised(frame);
    raised.Singletons(DispatchedSingletons{});
    raised.Replicants(DispatchedReplicants{});
    raised.Singletons(DeletedOnlySingletons{});
    raised.Replicants(DeletedOnlyReplicants{});
    raised.Singletons(EndedByGameplay{});
    frame.systems.Run();
    ExpectSingletons(raised, DispatchedSingletons{}, 1, false);
    ExpectReplicants(raised, DispatchedReplicants{}, 2, false);
    ExpectSingletons(raised, DeletedOnlySingletons{}, 0, false);
    ExpectReplicants(raised, DeletedOnlyReplicants{}, 0, false);
    ExpectSingletons(raised, EndedByGameplay{}, 0, true);

    frame.systems.Run(); // nothing is handed out twice
    ExpectSingletons(raised, DispatchedSingletons{}, 1, false);
    ExpectSingletons(raised, EndedByGameplay{}, 0, true);
}

TEST(EventDispatch, EventsRaisedBetweenRunsAreDeliveredOnceAndDeleted) {
    FrameEnd frame;
    std::vector<std::string> log;
    auto wanted = frame.bus.SubSingleton<PlayerWantedEvent>(
        [&](PlayerWantedEvent e) { log.push_back("wanted " + std::to_string(e.After)); });
    auto drops = frame.bus.Sub<DropCollectedEvent>(
        [&](DropCollectedEvent e) { log.push_back("drop " + std::to_string(e.EntityId)); });

    // Raised between two runs, e.g. by a window.
    for (int i = 1; i <= 3; ++i) frame.bus.NewEvent<DropCollectedEvent>().EntityId = i;
    frame.bus.NewEventSingleton<PlayerWantedEvent>().After = 1;
    frame.bus.NewEventSingleton<PlayerWantedEvent>().After = 2; // same event, last writer wins
    frame.bus.NewEventSingleton<PlayerLevelUpEvent>();          // dispatched, nobody listens
    frame.bus.NewEventSingleton<RefillAmmoEvent>();             // deleted, never dispatched
    frame.bus.NewEventSingleton<NoAmmoEvent>();                 // ended by its raiser instead

    frame.systems.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"wanted 2", "drop 1", "drop 2", "drop 3"}));
    EXPECT_FALSE(frame.bus.HasEventSingleton<PlayerWantedEvent>());
    EXPECT_FALSE(frame.bus.HasEventSingleton<PlayerLevelUpEvent>());
    EXPECT_FALSE(frame.bus.HasEventSingleton<RefillAmmoEvent>());
    EXPECT_FALSE(frame.bus.HasEvents<DropCollectedEvent>());
    EXPECT_TRUE(frame.bus.HasEventSingleton<NoAmmoEvent>());

    log.clear();
    frame.systems.Run();
    EXPECT_TRUE(log.empty());
}

TEST(EventDispatch, ReplicantRaisedDuringItsWalkIsNotDeliveredThenDeleted) {
    FrameEnd frame;
    int calls = 0;
    auto drops = frame.bus.Sub<DropCollectedEvent>([&](DropCollectedEvent) {
        ++calls;
        frame.bus.NewEvent<DropCollectedEvent>();
    });
    frame.bus.NewEvent<DropCollectedEvent>();
    frame.bus.NewEvent<DropCollectedEvent>();
    frame.systems.Run();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(frame.bus.HasEvents<DropCollectedEvent>());
}

// A throwing subscriber is logged with its event type and costs nobody
// else their events: not the next subscriber of its type, not later types.
TEST(EventDispatch, AFailingSubscriberIsLoggedAndEveryOtherOneStillGetsItsEvents) {
    FrameEnd frame;
    std::vector<std::string> got;
    auto failing = frame.bus.SubSingleton<GameOverEvent>([](GameOverEvent) { throw std::runtime_error("window"); });
    auto after = frame.bus.SubSingleton<GameOverEvent>([&](GameOverEvent) { got.push_back("game over"); });
    auto quests = frame.bus.SubSingleton<QuestAddEvent>([&](QuestAddEvent) { got.push_back("quest"); });
    auto drops = frame.bus.Sub<DropCollectedEvent>([&](DropCollectedEvent) { got.push_back("drop"); });
    frame.bus.NewEventSingleton<GameOverEvent>();
    frame.bus.NewEventSingleton<QuestAddEvent>();
    frame.bus.NewEvent<DropCollectedEvent>();
    frame.bus.NewEvent<DropCollectedEvent>();
    Host::LogCapture log;
    frame.systems.Run();
    EXPECT_EQ(got, (std::vector<std::string>{"game over", "quest", "drop", "drop"}));
    EXPECT_EQ(log.Count(Host::LogLevel::Error), 1) << log.Text();
    EXPECT_TRUE(log.Contains("GameOverEvent")) << log.Text();
    EXPECT_TRUE(log.Contains("window")) << log.Text();
    EXPECT_FALSE(frame.bus.HasEventSingleton<GameOverEvent>());
    EXPECT_FALSE(frame.bus.HasEventSingleton<QuestAddEvent>());
    EXPECT_FALSE(frame.bus.HasEvents<DropCollectedEvent>());
}
