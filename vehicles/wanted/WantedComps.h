// The wanted state of the player that the police, the panels and the
// tutorial share.
#pragma once

namespace Kestrine {

// On the player while wanted; Stars is derived from Score every frame.
struct WantedComp {
    int Score = 0;
    int Stars = 0;
    float NotVisibleTime = 0;
    float ResetTime = 0; // seconds counted towards losing the level
    bool Hide = false;   // hidden from the police
};

// A tag on a new entity: every WantedComp goes back to its reset values.
struct ResetWantedComp {};

// A tag on an entity of its own: while any exists the wanted level stays
// reset and its panel is hidden.
struct DisableWantedSystemComp {};

} // namespace Kestrine
