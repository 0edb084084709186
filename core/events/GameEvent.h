// A small immediate publish-and-subscribe holder: Invoke calls the callbacks
// at once, with no frame synchronisation. Subscribe/Unsubscribe swap in a new
// immutable list with a compare-and-exchange loop, so concurrent changes are
// not lost; Invoke calls the list it read once, so changes made during an
// Invoke take effect from the next one.
//
// A callback is a free function or a member function bound to an object;
// that pair is its identity for Unsubscribe.
#pragma once

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace Kestrine {

template <class... Args>
class GameEvent {
public:
    struct Action {
        std::function<void(Args...)> Call;
        const void* Target = nullptr;
        unsigned char Method[sizeof(void(GameEvent::*)())] = {};
        size_t MethodSize = 0;

        bool SameAs(const Action& other) const {
            return Target == other.Target && MethodSize == other.MethodSize &&
                   std::memcmp(Method, other.Method, MethodSize) == 0;
        }
    };

    static Action Bind(void (*function)(Args...)) {
        Action action;
        action.Call = function;
        action.Target = reinterpret_cast<const void*>(function);
        return action;
    }
    template <class O, class M>
    static Action Bind(O& object, M method) {
        static_assert(sizeof(M) <= sizeof(Action::Method), "member function pointer too large");
        Action action;
        action.Call = [&object, method](Args... args) { (object.*method)(args...); };
        action.Target = &object;
        std::memcpy(action.Method, &method, sizeof(M));
        action.MethodSize = sizeof(M);
        return action;
    }

    void Subscribe(Action action) {
        Update([&](const std::shared_ptr<const List>& current) -> std::shared_ptr<const List> {
            auto next = std::make_shared<List>(current ? *current : List{});
            next->push_back(action);
            return next;
        });
    }
    // Removes the last occurrence; an absent callback changes nothing.
    void Unsubscribe(const Action& action) {
        Update([&](const std::shared_ptr<const List>& current) -> std::shared_ptr<const List> {
            if (!current) return nullptr;
            for (auto it = current->rbegin(); it != current->rend(); ++it) {
                if (!it->SameAs(action)) continue;
                auto next = std::make_shared<List>(*current);
                next->erase(next->begin() + (current->rend() - it - 1));
                if (next->empty()) return nullptr; // an empty list is none at all
                return next;
            }
            return current;
        });
    }
    void Invoke(Args... args) const {
        std::shared_ptr<const List> list = m_Event.load();
        if (!list) return;
        for (const Action& action : *list) action.Call(args...);
    }

private:
    using List = std::vector<Action>;

    template <class Make>
    void Update(Make&& make) {
        std::shared_ptr<const List> current = m_Event.load();
        for (;;) {
            std::shared_ptr<const List> next = make(current);
            if (m_Event.compare_exchange_weak(current, next)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> m_Event;
};

} // namespace Kestrine
