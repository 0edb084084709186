/*
 * Keeps system factories under unique names and refuses empty or repeated ones.
 */
#include "core/runner/EcsSystemsRegistry.h"

#include <stdexcept>

namespace Kestrine {

void EcsSystemsRegistry::Add(std::string name, EcsSystemFactory factory) {
    if (!factory) throw std::logic_error("EcsSystemsRegistry: empty factory for " + name);
    auto [it, added] = _factories.emplace(std::move(name), std::move(factory));
    // The message reads the name from the map, as `name` may have been moved from.
    if (!added) throw std::logic_error("EcsSystemsRegistry: " + it->first + " is registered twice");
}

const EcsSystemFactory* EcsSystemsRegistry::Find(std::string_view name) const {
    auto found = _factories.find(name);
    // The pointer stays valid while the registry lives, since later additions do not move map
    // entries.
    return found == _factories.end() ? nullptr : &found->second;
}

} // namespace Kestrine
