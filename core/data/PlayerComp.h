// The player's entity tag, declared in the core so that every subsystem can
// find the player.
#pragma once

namespace Kestrine {

struct PlayerComp {};

} // namespace Kestrine
