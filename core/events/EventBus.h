// Typed, short-lived events. Every live event is one entity of the bus's own
// world whose only component is the event body. Systems raise and read
// events directly; subscribers get a copy of each event once per frame from
// the dispatch system (InvokeSystem), and the deletion system
// (DestroyEventsSystem) ends them.
//
// Delivery (Send) goes to the subscribers present when it began, in
// subscription order, skipping those disposed since; one that subscribes
// during a delivery is not called for it. Each call gets its own copy.
// Send catches nothing: a failing subscriber ends it. The dispatch system
// delivers with SendGuarded instead, which logs a failing subscriber (the
// event type and the error) and goes on with the next one, so one bad
// callback costs nobody else their events.
//
// Bodies returned by reference point into the bus's storage: use them at
// once, never keep them.
#pragma once

#include "core/events/EventMarkers.h"
#include "host/ecs/Systems.h"
#include "host/log/Log.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace Kestrine {

class EventBus {
public:
    // A subscription's handle. The first Dispose removes the subscription;
    // any later call, from within the removal or from another thread, does
    // nothing (an atomic flag picks that one caller, and the others may
    // return before its removal is done). The removal itself edits the bus's
    // subscriber list without a lock, so it is safe only on the thread that
    // uses the bus, or while no other thread touches the bus. A handle
    // disposed after the bus is gone does nothing. Dropping the handle
    // without Dispose keeps the subscription.
    class ActionDisposable final : public IDisposable {
    public:
        explicit ActionDisposable(std::function<void()> action) : _action(std::move(action)) {}
        void Dispose() override {
            if (_disposed.exchange(1) == 0 && _action) _action();
        }

    private:
        std::function<void()> _action;
        std::atomic<int32_t> _disposed{0};
    };

    class InvokeSystem;
    class DestroyEventsSystem;

    EventBus(int capacityEvents, int capacityEventsSingleton);
    ~EventBus();
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Deletes every live event; subscriptions survive.
    void Destroy();
    Host::Ecs::World& GetEventsWorld() { return *eventsWorld; }

    // ---- singletons ----
    // The live body if there is one (unchanged), else a new zeroed body.
    template <EventSingletonType T>
    T& NewEventSingleton() {
        Host::Ecs::Entity& slot = SingletonSlot(Host::Ecs::TypeId<T>());
        auto& pool = eventsWorld->GetPool<T>();
        if (slot >= 0) return pool.Get(slot);
        slot = eventsWorld->NewEntity();
        return pool.Add(slot);
    }
    template <EventSingletonType T>
    bool HasEventSingleton() const {
        const auto id = static_cast<size_t>(Host::Ecs::TypeId<T>());
        return id < singletonEntities.size() && singletonEntities[id] >= 0;
    }
    // Throws std::out_of_range when T is not live.
    template <EventSingletonType T>
    T& GetEventBodySingleton() {
        if (!HasEventSingleton<T>()) throw std::out_of_range("EventBus: no live " + Host::Ecs::TypeName<T>());
        return eventsWorld->GetPool<T>().Get(singletonEntities[static_cast<size_t>(Host::Ecs::TypeId<T>())]);
    }
    template <EventSingletonType T>
    void DestroyEventSingleton() {
        if (!HasEventSingleton<T>()) return;
        Host::Ecs::Entity& slot = singletonEntities[static_cast<size_t>(Host::Ecs::TypeId<T>())];
        eventsWorld->DelEntity(slot);
        slot = -1;
    }

    // ---- replicants ----
    template <EventReplicantType T>
    T& NewEvent() {
        return eventsWorld->GetPool<T>().Add(eventsWorld->NewEntity());
    }
    // Live events of T in raising order (made once, cached for the bus's life).
    template <EventReplicantType T>
    Host::Ecs::Filter& GetFilter() {
        const auto id = static_cast<size_t>(Host::Ecs::TypeId<T>());
        if (id >= cachedFilters.size()) cachedFilters.resize(id + 1, nullptr);
        if (cachedFilters[id] == nullptr) cachedFilters[id] = &eventsWorld->GetFilter<Host::Ecs::Inc<T>>(512);
        return *cachedFilters[id];
    }
    template <EventReplicantType T>
    Host::Ecs::Filter& GetEventBodies(Host::Ecs::Pool<T>*& pool) {
        pool = &eventsWorld->GetPool<T>();
        return GetFilter<T>();
    }
    template <EventReplicantType T>
    bool HasEvents() {
        return GetFilter<T>().GetEntitiesCount() > 0;
    }
    template <EventReplicantType T>
    void DestroyEvents() {
        for (Host::Ecs::Entity e : GetFilter<T>()) eventsWorld->DelEntity(e);
    }

    // ---- subscriptions ----
    template <EventSingletonType T>
    std::unique_ptr<IDisposable> SubSingleton(std::function<void(T)> callback) {
        return Subscribe<T>(std::move(callback));
    }
    template <EventReplicantType T>
    std::unique_ptr<IDisposable> Sub(std::function<void(T)> callback) {
        return Subscribe<T>(std::move(callback));
    }
    template <class T>
    void Send(T e) {
        const auto id = static_cast<size_t>(Host::Ecs::TypeId<T>());
        if (id >= _subscribers.size() || !_subscribers[id]) return;
        static_cast<SubscriberList<T>&>(*_subscribers[id]).Deliver(e, false);
    }
    template <class T>
    void SendGuarded(T e) {
        const auto id = static_cast<size_t>(Host::Ecs::TypeId<T>());
        if (id >= _subscribers.size() || !_subscribers[id]) return;
        static_cast<SubscriberList<T>&>(*_subscribers[id]).Deliver(e, true);
    }
    // Subscriptions listed for T (disposed ones excluded).
    template <class T>
    int GetSubscriberCount() const {
        const auto id = static_cast<size_t>(Host::Ecs::TypeId<T>());
        return id < _subscribers.size() && _subscribers[id] ? _subscribers[id]->Count() : 0;
    }

    std::unique_ptr<InvokeSystem> NewInvokeSystem();
    std::unique_ptr<DestroyEventsSystem> GetDestroyEventsSystem(int capacity);

private:
    struct SubscriberListBase {
        virtual ~SubscriberListBase() = default;
        virtual int Count() const = 0;
    };
    template <class T>
    struct SubscriberList final : SubscriberListBase {
        struct Subscriber {
            uint64_t Id;
            std::function<void(T)> Callback;
            bool Removed = false;
        };
        // Entries are boxed so a callback stays put while the list grows
        // under it; removals during a delivery only mark, and the list is
        // compacted when the outermost delivery ends.
        std::vector<std::unique_ptr<Subscriber>> Items;
        uint64_t NextId = 1;
        int Delivering = 0;
        bool Dirty = false;

        int Count() const override {
            int n = 0;
            for (const auto& s : Items) n += s->Removed ? 0 : 1;
            return n;
        }
        void Remove(uint64_t id) {
            for (size_t i = 0; i < Items.size(); ++i) {
                if (Items[i]->Id != id || Items[i]->Removed) continue;
                if (Delivering > 0) {
                    Items[i]->Removed = true;
                    Dirty = true;
                } else {
                    Items.erase(Items.begin() + static_cast<std::ptrdiff_t>(i));
                }
                return;
            }
        }
        void Deliver(const T& e, bool guarded) {
            const uint64_t presentBelow = NextId;
            struct Scope {
                SubscriberList& list;
                explicit Scope(SubscriberList& l) : list(l) { ++list.Delivering; }
                ~Scope() {
                    if (--list.Delivering == 0 && list.Dirty) {
                        std::erase_if(list.Items, [](const auto& s) { return s->Removed; });
                        list.Dirty = false;
                    }
                }
            } scope(*this);
            for (size_t i = 0; i < Items.size(); ++i) {
                Subscriber* s = Items[i].get();
                if (s->Removed || s->Id >= presentBelow) continue;
                if (!guarded) {
                    s->Callback(e); // by value: a fresh copy per call
                    continue;
                }
                try {
                    s->Callback(e);
                } catch (const std::exception& error) {
                    Failed(error.what());
                } catch (...) {
                    Failed("an exception that is not a std::exception");
                }
            }
        }
        static void Failed(const char* what) {
            Host::Log::Error("EventBus: a subscriber of " + Host::Ecs::ShortTypeName<T>() + " failed: " + what);
        }
    };

    template <class T>
    std::unique_ptr<IDisposable> Subscribe(std::function<void(T)> callback) {
        const auto id = static_cast<size_t>(Host::Ecs::TypeId<T>());
        if (id >= _subscribers.size()) _subscribers.resize(id + 1);
        if (!_subscribers[id]) _subscribers[id] = std::make_shared<SubscriberList<T>>();
        auto list = std::static_pointer_cast<SubscriberList<T>>(_subscribers[id]);
        const uint64_t subscription = list->NextId++;
        list->Items.push_back(std::make_unique<typename SubscriberList<T>::Subscriber>(
            typename SubscriberList<T>::Subscriber{subscription, std::move(callback)}));
        // Weak: a handle disposed after the bus is gone does nothing.
        std::weak_ptr<SubscriberList<T>> weak = list;
        return std::make_unique<ActionDisposable>([weak, subscription] {
            if (auto alive = weak.lock()) alive->Remove(subscription);
        });
    }
    Host::Ecs::Entity& SingletonSlot(int typeId) {
        const auto id = static_cast<size_t>(typeId);
        if (id >= singletonEntities.size()) singletonEntities.resize(id + 1, -1);
        return singletonEntities[id];
    }

    std::unique_ptr<Host::Ecs::World> eventsWorld;
    // By event type id; -1 while the type has no live event.
    std::vector<Host::Ecs::Entity> singletonEntities;
    std::vector<Host::Ecs::Filter*> cachedFilters;
    std::vector<std::shared_ptr<SubscriberListBase>> _subscribers;
};

// Hands the live events of its registered types to their subscribers, in
// registration order.
class EventBus::InvokeSystem final : public Host::Ecs::IRunSystem {
public:
    explicit InvokeSystem(EventBus& bus) : _eventBus(&bus) {}

    template <EventSingletonType S>
    InvokeSystem& IncSingleton() {
        _invokeActions.push_back([bus = _eventBus] {
            if (!bus->HasEventSingleton<S>()) return;
            S body = bus->GetEventBodySingleton<S>();
            bus->SendGuarded<S>(body);
        });
        return *this;
    }
    // The walk covers the events live when the type's turn began.
    template <EventReplicantType R>
    InvokeSystem& IncReplicant() {
        _invokeActions.push_back([bus = _eventBus] {
            Host::Ecs::Pool<R>* pool = nullptr;
            Host::Ecs::Filter& filter = bus->GetEventBodies<R>(pool);
            for (Host::Ecs::Entity e : filter) bus->SendGuarded<R>(R(pool->Get(e)));
        });
        return *this;
    }
    void Run(Host::Ecs::Systems&) override {
        for (auto& action : _invokeActions) action();
    }
    int GetCount() const { return static_cast<int>(_invokeActions.size()); }

private:
    EventBus* _eventBus;
    std::vector<std::function<void()>> _invokeActions;
};

// Deletes the live events of its registered types.
class EventBus::DestroyEventsSystem final : public Host::Ecs::IRunSystem {
public:
    DestroyEventsSystem(EventBus& bus, int capacity) : _eventBus(&bus) {
        destructionActions.reserve(static_cast<size_t>(capacity));
    }

    template <EventSingletonType S>
    DestroyEventsSystem& IncSingleton() {
        destructionActions.push_back([bus = _eventBus] { bus->DestroyEventSingleton<S>(); });
        return *this;
    }
    template <EventReplicantType R>
    DestroyEventsSystem& IncReplicant() {
        destructionActions.push_back([bus = _eventBus] { bus->DestroyEvents<R>(); });
        return *this;
    }
    void Run(Host::Ecs::Systems&) override {
        for (auto& action : destructionActions) action();
    }
    int GetCount() const { return static_cast<int>(destructionActions.size()); }

private:
    EventBus* _eventBus;
    std::vector<std::function<void()>> destructionActions;
};

} // namespace Kestrine
