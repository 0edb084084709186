// Present on the player while he is in a world interaction (robbing,
// talking): he starts no attack interaction meanwhile.
#pragma once

namespace Kestrine {

struct InteractionComp {};

} // namespace Kestrine
