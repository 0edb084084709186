// A swing of the cameras' heading in progress, on an entity of its own.
#pragma once

namespace Kestrine {

struct ChangeCameraBiasComp {
    float Change = 0; // degrees still to turn, signed
    float Speed = 0;  // degrees per second
};

} // namespace Kestrine
