// The districts of the city and where an entity stands.
#pragma once

#include "host/math/Math.h"
#include "host/scene/Fields.h"

#include <vector>

namespace Kestrine {

enum class District { Undefined = 0, First = 1, Second = 2 };

// An axis-aligned box; its centre is relative to the district's object.
struct DistrictBox {
    Host::Vector3 center{0.0f};
    Host::Vector3 extents{0.0f}; // half sizes

    template <class V>
    void Fields(V& v) {
        v("center", center);
        v("extents", extents);
    }
};

struct DistrictComp {
    Kestrine::District district = Kestrine::District::Undefined;
    std::vector<DistrictBox> aabb;

    template <class V>
    void Fields(V& v) {
        v("district", district);
        v("aabb", aabb);
    }
};

struct InDistrictComp {
    float updateInterval = 0;
    Kestrine::District district = Kestrine::District::Undefined;
    float updateDelay = 0; // seconds to the next check

    template <class V>
    void Fields(V& v) {
        v("updateInterval", updateInterval);
        v("district", district);
        v("updateDelay", updateDelay);
    }
};

// A passage between two districts at its object's position.
struct DistrictConnectionPointComp {
    Kestrine::District districtA = Kestrine::District::Undefined;
    Kestrine::District districtB = Kestrine::District::Undefined;
    float radius = 0;

    template <class V>
    void Fields(V& v) {
        v("districtA", districtA);
        v("districtB", districtB);
        v("radius", radius);
    }
};

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::District> {
    using E = Kestrine::District;
    static constexpr Host::EnumName<E> Values[] = {
        {E::Undefined, "Undefined"}, {E::First, "First"}, {E::Second, "Second"}};
};
