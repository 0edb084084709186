// The item definitions handed to the items service at start-up.
#pragma once

#include "core/data/ItemType.h"

#include <vector>

namespace Kestrine {

// One item definition; the items feature adds its fields here.
struct ItemDef {
    ItemType type = ItemType::Money;

    template <class V>
    void Fields(V& v) {
        v("type", type);
    }
};

struct ItemsConfig {
    std::vector<ItemDef> itemsDef;

    template <class V>
    void Fields(V& v) {
        v("itemsDef", itemsDef);
    }
};

} // namespace Kestrine
