// Event types are plain copyable records marked by exactly one of these:
// a singleton has at most one live event at a time, a replicant one event
// per raise.
#pragma once

#include <type_traits>

namespace Kestrine {

struct IEventSingleton {};
struct IEventReplicant {};

template <class T>
concept EventSingletonType = std::is_base_of_v<IEventSingleton, T> && !std::is_base_of_v<IEventReplicant, T> &&
                             std::is_copy_constructible_v<T> && std::is_default_constructible_v<T>;
template <class T>
concept EventReplicantType = std::is_base_of_v<IEventReplicant, T> && !std::is_base_of_v<IEventSingleton, T> &&
                             std::is_copy_constructible_v<T> && std::is_default_constructible_v<T>;

class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
};

} // namespace Kestrine
