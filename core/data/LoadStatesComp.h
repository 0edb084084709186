// The request that makes the saved world-object states load, made once at
// start-up.
#pragma once

namespace Kestrine {

struct LoadStatesComp {};

} // namespace Kestrine
