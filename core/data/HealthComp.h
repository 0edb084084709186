// Hit points of a character or a car. Declared in core because the player's
// saved record carries a copy of a car's health.
#pragma once

namespace Kestrine {

struct HealthComp {
    float maxHealth = 0;
    float health = 0;
    bool immortal = false; // holds the health at 1

    template <class V>
    void Fields(V& v) {
        v("maxHealth", maxHealth);
        v("health", health);
        v("immortal", immortal);
    }
};

} // namespace Kestrine
