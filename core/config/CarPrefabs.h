// The car templates; a car's template index is its place in CarLinkHolder::cars.
#pragma once

#include "core/config/ConfigAssets.h"

#include <vector>

namespace Kestrine {

struct CarLinkHolder {
    std::vector<TemplateRef> cars;

    template <class V>
    void Fields(V& v) {
        v("cars", cars);
    }
};

struct CarPrefabs {
    Host::ResourceRef<CarLinkHolder> prefabs;

    template <class V>
    void Fields(V& v) {
        v("prefabs", prefabs);
    }
};

} // namespace Kestrine
