// Requests to the traffic, each on an entity of its own.
#pragma once

namespace Kestrine {

// 0..1 of the maximum vehicle count.
struct ChangeTrafficDensityComp {
    float Density = 0;
};

} // namespace Kestrine
