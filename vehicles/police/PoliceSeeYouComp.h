// On the player while a police unit has seen him in the last moments.
#pragma once

namespace Kestrine {

struct PoliceSeeYouComp {
    float Time = 0; // seconds the sighting still counts
};

} // namespace Kestrine
