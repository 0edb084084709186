// Restriction definitions: small designer-authored conditions attached to
// quests, tutorials, world objects and weapons.
#pragma once

#include <memory>
#include <vector>

namespace Kestrine {

class IRestrictionDef {
public:
    virtual ~IRestrictionDef() = default;
};

// A list as authored; an empty entry counts as passing.
using RestrictionList = std::vector<std::shared_ptr<const IRestrictionDef>>;

} // namespace Kestrine
