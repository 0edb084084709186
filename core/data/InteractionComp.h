// Present on the player while he is in a world interaction (robbing,
// talking, arrested): he holds the pose at Position and Rotation, and starts
// no attack interaction meanwhile.
#pragma once

#include "host/math/Math.h"

namespace Kestrine {

enum class InteractionType { None = 0, Rob = 1, Arrest = 2 };

struct InteractionComp {
    InteractionType Type = InteractionType::None;
    Host::Vector3 Position{0.0f};
    Host::Quaternion Rotation = Host::IdentityQuaternion();
};

} // namespace Kestrine
