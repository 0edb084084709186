/*
 * Pins down how the bus stores events and how it calls subscribers. A singleton is one body per
 * type that successive raisers share, while replicants are separate bodies kept in raising order.
 * Both stay until they are destroyed by type; Send only passes a value to the subscribers and ends
 * nothing. Subscribing returns a handle whose Dispose removes that one entry, even during a
 * delivery or after the bus is gone.
 */
#include "core/events/EventBus.h"

#include <gtest/gtest.h>

using namespace Kestrine;

namespace {
// Two fields let a test see the first raiser's value survive while the second raiser fills in the
// other.
struct Score : IEventSingleton {
    int A = 0;
    int B = 0;
};
struct Hit : IEventReplicant {
    int Value = 0;
};
struct Other : IEventReplicant {
    int Value = 0;
};
} // namespace

TEST(EventBus, SingletonIsRaisedOnceAndStartsZeroedAfterDeletion) {
    EventBus bus(8, 8);
    EXPECT_FALSE(bus.HasEventSingleton<Score>());
    EXPECT_THROW(bus.GetEventBodySingleton<Score>(), std::out_of_range);
    bus.DestroyEventSingleton<Score>(); // not live: nothing

    bus.NewEventSingleton<Score>().A = 1;
    // Raising a live singleton returns the existing body, which is why the alive count below is 1.
    Score& second = bus.NewEventSingleton<Score>();
    EXPECT_EQ(second.A, 1); // as the first raiser left it
    second.B = 2;
    EXPECT_EQ(bus.GetEventsWorld().GetAliveCount(), 1);
    EXPECT_EQ(bus.GetEventBodySingleton<Score>().B, 2);

    bus.DestroyEventSingleton<Score>();
    EXPECT_FALSE(bus.HasEventSingleton<Score>());
    const Score& fresh = bus.NewEventSingleton<Score>();
    // The deleted body held 1 and 2, and neither value may show through in the new one.
    EXPECT_EQ(fresh.A, 0);
    EXPECT_EQ(fresh.B, 0);
}

TEST(EventBus, ReplicantsAreKeptInRaisingOrderAndDeletedTogether) {
    EventBus bus(8, 8);
    EXPECT_FALSE(bus.HasEvents<Hit>());
    for (int i = 1; i <= 3; ++i) bus.NewEvent<Hit>().Value = i;
    bus.NewEvent<Other>().Value = 9;
    // Set by GetEventBodies before the loop body first runs. The walk yields entities, and their
    // values are looked up here.
    Host::Ecs::Pool<Hit>* pool = nullptr;
    std::vector<int> seen;
    for (auto e : bus.GetEventBodies<Hit>(pool)) seen.push_back(pool->Get(e).Value);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    bus.DestroyEvents<Hit>();
    EXPECT_FALSE(bus.HasEvents<Hit>());
    EXPECT_TRUE(bus.HasEvents<Other>()); // each type is its own channel
}

TEST(EventBus, HandlesDisposeOnceAndOutliveDestroy) {
    EventBus bus(8, 8);
    int calls = 0;
    auto callback = [&](Hit) { ++calls; };
    auto first = bus.Sub<Hit>(callback);
    // The same callback again makes a second entry with its own handle, so one Send calls it
    // twice.
    auto second = bus.Sub<Hit>(callback);
    bus.Send(Hit{});
    EXPECT_EQ(calls, 2);
    first->Dispose();
    first->Dispose(); // once only: the second entry stays
    bus.Send(Hit{});
    EXPECT_EQ(calls, 3);

    bus.Destroy();
    // Destroy leaves the subscriber list alone, so the second handle still has an entry to remove.
    EXPECT_EQ(bus.GetSubscriberCount<Hit>(), 1);
    second->Dispose();
    EXPECT_EQ(bus.GetSubscriberCount<Hit>(), 0);

    // Held by pointer so that the bus can end before its handle does.
    auto late = std::make_unique<EventBus>(8, 8);
    auto handle = late->Sub<Hit>(callback);
    late.reset();
    handle->Dispose(); // the bus is gone: nothing to do, nothing touched
}

TEST(EventBus, EachCallbackGetsItsOwnCopy) {
    EventBus bus(8, 8);
    bus.NewEventSingleton<Score>().A = 5;
    std::vector<int> seen;
    auto a = bus.SubSingleton<Score>([&](Score s) {
        seen.push_back(s.A);
        // Changes only this callback's parameter. The next subscriber and the live body both still
        // read 5.
        s.A = 99;
    });
    auto b = bus.SubSingleton<Score>([&](Score s) { seen.push_back(s.A); });
    bus.Send(bus.GetEventBodySingleton<Score>());
    EXPECT_EQ(seen, (std::vector<int>{5, 5}));
    EXPECT_EQ(bus.GetEventBodySingleton<Score>().A, 5);
}

// Subscribers A, B, C; A changes the list while the event is handed out.
// Delivery goes to those present when it began, minus those disposed since.
TEST(EventBus, ChangesDuringDeliveryDoNotShiftTheOthers) {
    struct Case {
        const char* name;
        int change; // 0: A disposes itself, 1: A disposes C, 2: A subscribes D
        std::string firstDelivery;
        std::string secondDelivery;
    };
    const Case cases[] = {
        {"self-removal does not skip the next", 0, "ABC", "BC"},
        {"a disposed later entry is not called", 1, "AB", "AB"},
        {"a new subscriber waits for the next delivery", 2, "ABC", "ABCD"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        EventBus bus(8, 8);
        std::string log;
        // Declared ahead of the subscriptions because A's callback captures them by reference and
        // uses handles that are filled in only later.
        std::unique_ptr<IDisposable> a, b, c, d;
        // Limits the change to the first delivery, so the second one shows its settled result.
        bool changed = false;
        a = bus.Sub<Hit>([&](Hit) {
            log += 'A';
            if (changed) return;
            changed = true;
            // The callback goes on reading its captures after this call, so the bus has to keep it
            // alive until it returns.
            if (tc.change == 0) a->Dispose();
            if (tc.change == 1) c->Dispose();
            if (tc.change == 2) d = bus.Sub<Hit>([&](Hit) { log += 'D'; });
        });
        b = bus.Sub<Hit>([&](Hit) { log += 'B'; });
        c = bus.Sub<Hit>([&](Hit) { log += 'C'; });
        bus.Send(Hit{});
        EXPECT_EQ(log, tc.firstDelivery);
        log.clear();
        bus.Send(Hit{});
        EXPECT_EQ(log, tc.secondDelivery);
    }
}
