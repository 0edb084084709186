/*
 * Checks a callback list that takes plain functions and methods bound to an object, including
 * duplicate entries, removal and changes made during a call.
 */
#include "core/events/GameEvent.h"

#include <gtest/gtest.h>

using namespace Kestrine;

namespace {
int g_total = 0;
// Counts calls and ignores the value, whereas Counter adds the values up.
void AddOne(int) { ++g_total; }
struct Counter {
    int Calls = 0;
    void On(int value) { Calls += value; }
};
} // namespace

TEST(GameEvent, SubscribeInvokeUnsubscribe) {
    GameEvent<int> holder;
    holder.Invoke(1); // no subscriber: nothing
    Counter counter;
    g_total = 0;
    holder.Subscribe(GameEvent<int>::Bind(counter, &Counter::On));
    holder.Subscribe(GameEvent<int>::Bind(counter, &Counter::On));
    holder.Subscribe(GameEvent<int>::Bind(&AddOne));
    holder.Invoke(2);
    // Two entries each add 2, which makes 4.
    EXPECT_EQ(counter.Calls, 4);
    EXPECT_EQ(g_total, 1);

    Counter stranger;
    holder.Unsubscribe(GameEvent<int>::Bind(stranger, &Counter::On)); // never subscribed
    // A newly bound callback matches by object and method. Only one of the two equal entries goes,
    // so the next call adds 1 to the 4.
    holder.Unsubscribe(GameEvent<int>::Bind(counter, &Counter::On));
    holder.Invoke(1);
    EXPECT_EQ(counter.Calls, 5);
    EXPECT_EQ(g_total, 2);
}

TEST(GameEvent, ChangesDuringInvokeTakeEffectNextTime) {
    GameEvent<int> holder;
    Counter late;
    struct Adder {
        GameEvent<int>* holder;
        Counter* late;
        bool done = false;
        void On(int) {
            if (!done) holder->Subscribe(GameEvent<int>::Bind(*late, &Counter::On));
            done = true;
        }
    } adder{&holder, &late};
    holder.Subscribe(GameEvent<int>::Bind(adder, &Adder::On));
    holder.Invoke(1);
    EXPECT_EQ(late.Calls, 0);
    holder.Invoke(1);
    // One and not two: the first value is not delivered late.
    EXPECT_EQ(late.Calls, 1);
}
