// Entities are integer ids handed out from 0 and recycled; each id carries a
// generation that grows on every delete, so a packed reference kept across
// frames can tell a recycled id from the entity it was taken from.
#pragma once

#include <cstdint>
#include <memory>

namespace Host::Ecs {

using Entity = int32_t;

class World;

// An id with the generation it had when packed. Unpacks only against a live
// world whose id is alive with the same generation (World::Unpack).
struct PackedEntity {
    int32_t Id = 0;
    int32_t Gen = 0;
    bool operator==(const PackedEntity&) const = default;
};

// A packed entity that also remembers its world; unpacking fails once the
// world is destroyed or freed.
struct PackedEntityWithWorld {
    int32_t Id = 0;
    int32_t Gen = 0;
    World* WorldPtr = nullptr;
    std::weak_ptr<const bool> WorldAlive;

    [[nodiscard]] bool Unpack(World*& world, Entity& entity) const;
    bool operator==(const PackedEntityWithWorld& other) const {
        return Id == other.Id && Gen == other.Gen && WorldPtr == other.WorldPtr;
    }
};

} // namespace Host::Ecs
