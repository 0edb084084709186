// The districts of the city and where an entity stands.
#pragma once

#include "host/scene/Fields.h"

namespace Kestrine {

enum class District { Undefined = 0, First = 1, Second = 2 };

struct InDistrictComp {
    float updateInterval = 0;
    Kestrine::District district = Kestrine::District::Undefined;
    float updateDelay = 0;
};

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::District> {
    using E = Kestrine::District;
    static constexpr Host::EnumName<E> Values[] = {
        {E::Undefined, "Undefined"}, {E::First, "First"}, {E::Second, "Second"}};
};
