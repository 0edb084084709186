// What the scene knows about a behaviour's C++ type, made once per type:
// how to make, copy (Instantiate) and remap one, and its execution order.
//
// Execution order: a behaviour type may declare
//     static constexpr int kExecutionOrder = -100;
// Lower runs first, in every callback (Awake/OnEnable batches, Start,
// FixedUpdate, Update, LateUpdate); equal orders keep creation order.
// Default 0.
#pragma once

#include "host/scene/Fields.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

namespace Host {

class Behaviour;
class ReferenceRemap;

template <class T>
concept HasExecutionOrder = requires {
    { T::kExecutionOrder } -> std::convertible_to<int>;
};

struct BehaviourType {
    std::type_index type = typeid(void);
    std::string name; // C++ name without namespaces, for logs
    int executionOrder = 0;
    // Null when the type is not default-constructible.
    std::unique_ptr<Behaviour> (*create)() = nullptr;
    // Null when the type is not copy-constructible; instantiating an object
    // that carries one throws, since a half copy is worse than a clear error.
    std::unique_ptr<Behaviour> (*clone)(const Behaviour&) = nullptr;
    // Points references into a copied template at the copy; null without Fields.
    void (*remap)(Behaviour&, const ReferenceRemap&) = nullptr;
    // False when the type keeps Behaviour's empty callback: that frame stage
    // never visits behaviours of the type.
    bool hasFixedUpdate = true;
    bool hasUpdate = true;
    bool hasLateUpdate = true;

    template <class T>
    static const BehaviourType& Of();
};

namespace Detail {
std::string ShortTypeName(const std::type_info& type);
} // namespace Detail

} // namespace Host
