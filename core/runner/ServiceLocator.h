// The one global registry of the game's services: a type key to one object.
// The key is the type named at registration, not the object's run-time class.
// Entries keep their registration order, which InitializeServices follows;
// they are only removed all at once (Clear). The registry owns nothing.
#pragma once

#include "host/ecs/TypeInfo.h"

#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Kestrine {

class IInitializableService {
public:
    virtual ~IInitializableService() = default;
    virtual void Initialize() = 0;
};

class ServiceLocator {
public:
    // Throws when T is already registered (the first registration stays).
    // A null instance counts as registered, and as absent for TryGet.
    template <class T>
    static void Reg(T* instance) {
        if (Find(typeid(T)) != nullptr)
            throw std::logic_error("ServiceLocator: " + Host::Ecs::TypeName<T>() + " is already registered");
        IInitializableService* initializable = nullptr;
        if constexpr (std::is_polymorphic_v<T>) initializable = dynamic_cast<IInitializableService*>(instance);
        Objects.push_back(Entry{std::type_index(typeid(T)), instance, initializable});
    }

    // Throws when T was never registered; null when registered as null.
    template <class T>
    static T* Get() {
        const Entry* entry = Find(typeid(T));
        if (entry == nullptr)
            throw std::out_of_range("ServiceLocator: " + Host::Ecs::TypeName<T>() + " is not registered");
        return static_cast<T*>(entry->Value);
    }

    template <class T>
    static bool TryGet(T*& instance) {
        const Entry* entry = Find(typeid(T));
        instance = entry != nullptr ? static_cast<T*>(entry->Value) : nullptr;
        return instance != nullptr;
    }

    // Initialize() on every registered IInitializableService, in
    // registration order; a throwing one ends the walk there.
    static void InitializeServices();
    static void Clear();

private:
    struct Entry {
        std::type_index Key;
        void* Value;
        IInitializableService* Initializable;
    };
    static const Entry* Find(const std::type_info& type);

    static inline std::vector<Entry> Objects;
};

} // namespace Kestrine
