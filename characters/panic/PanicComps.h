// Marks of the panic systems beside the requests in CombatComps.h.
#pragma once

namespace Kestrine {

// The panic started this frame; cleared just before the next panic step.
struct PanicActivatedComp {};

} // namespace Kestrine
