// Analytics marks that gameplay systems put on entities; the app services'
// AnalyticsCollectionSystem turns each into the tracker's event and takes
// it off again.
#pragma once

#include <string>

namespace Kestrine {

// A character whose health ran out (the player or an NPC); reported once it
// is dead.
struct DeathAnalyticsComp {};

// A gun the player took: the asset name of its configuration.
struct WeaponSelectionAnalyticsComp {
    std::string Name;
};

// A car the player took.
struct TheftAnalyticsComp {};

// An object that has been robbed.
struct RobAnalyticsComp {};

// A car whose health ran out.
struct CarDestructionAnalyticsComp {};

} // namespace Kestrine
