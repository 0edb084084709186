// A request, usually on a new entity, to scare the bystanders within Radius
// of Position; declared here because fights, cars and breaking props all
// make it, and the panic system reads it.
#pragma once

#include "host/math/Math.h"

namespace Kestrine {

struct PanicCommandComp {
    Host::Vector3 Position{0.0f};
    float Radius = 0;
};

} // namespace Kestrine
