/*
 * Holds the map from registered name to behaviour entry that lookups by name and by type share.
 * Add, reached through the Register template, fills it, and SetPrepare attaches a step to entries
 * already there, so a type must be registered before it is prepared.
 */
#include "host/content/BehaviourRegistry.h"

#include <stdexcept>

namespace Host {

void BehaviourRegistry::Add(Entry entry) {
    auto it = _entries.find(entry.name);
    if (it != _entries.end()) {
        if (it->second.type == entry.type) return; // registering the same type twice is harmless
        throw std::logic_error("behaviour type name \"" + entry.name + "\" is already taken by " +
                               it->second.type->name);
    }
    // A separate copy, so the key does not depend on an entry that the same call moves from.
    const std::string name = entry.name;
    _entries.emplace(name, std::move(entry));
}

void BehaviourRegistry::SetPrepare(const BehaviourType& type, const std::function<void(Behaviour&)>& prepare) {
    bool found = false;
    // One type may sit under several names, so the loop runs on and gives each of them the step.
    for (auto& [name, entry] : _entries)
        if (entry.type == &type) {
            entry.prepare = prepare;
            found = true;
        }
    if (!found) throw std::logic_error("a preparation step for " + type.name + ", which is not registered");
}

const BehaviourRegistry::Entry* BehaviourRegistry::Find(std::string_view name) const {
    auto it = _entries.find(name);
    return it == _entries.end() ? nullptr : &it->second;
}

const std::string& BehaviourRegistry::NameOf(const BehaviourType& type) const {
    // Static, so that the returned reference outlives the call.
    static const std::string none;
    for (const auto& [name, entry] : _entries)
        if (entry.type == &type) return entry.name;
    return none;
}

std::vector<std::string> BehaviourRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : _entries) names.push_back(name);
    return names;
}

} // namespace Host
