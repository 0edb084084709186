// Switched off by traffic control: a spawner carrying it does not spawn.
#pragma once

namespace Kestrine {

struct DisableComp {};

} // namespace Kestrine
