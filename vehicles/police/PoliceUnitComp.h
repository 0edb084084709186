// Marks a police officer or police car: a death dealt by one is the police's.
#pragma once

namespace Kestrine {

struct PoliceUnitComp {};

} // namespace Kestrine
