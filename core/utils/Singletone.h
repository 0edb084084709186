// A lazily created single instance of T.
#pragma once

#include <memory>

namespace Kestrine {

template <class T>
class Singletone {
public:
    static T& Instance() {
        if (!s_Instance) s_Instance = std::make_unique<T>();
        return *s_Instance;
    }
    static bool IsInstanceExists() { return s_Instance != nullptr; }

private:
    static inline std::unique_ptr<T> s_Instance;
};

} // namespace Kestrine
