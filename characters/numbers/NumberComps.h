// Floating numbers: requests to show a hit's damage or a pickup's amount,
// the pending sum of quick pickups, and the number objects' values and views.
#pragma once

#include "characters/numbers/NumberView.h"
#include "core/bridge/MonoLink.h"
#include "core/data/ItemType.h"
#include "host/math/Math.h"

namespace Kestrine {

struct CollectItemNumberSpawnComp {
    int Amount = 0;
    Host::Vector3 Position{0.0f};
    ItemType Type = ItemType::Money;
};

// One pending number per item type, on its own entity.
struct CollectItemNumberBufferComp {
    int TotalAmount = 0;
    ItemType Type = ItemType::Money;
    float Timer = 0;
    Host::Vector3 Position{0.0f};
};

// The value a number object must show; removed once shown.
struct VfxNumberComp {
    float Number = 0;
};

struct NumberViewComp {
    Host::ComponentHandle<NumberView> view;
    template <class V>
    void Fields(V& v) {
        v("view", view);
    }
};

class NumberViewLink : public MonoLink<NumberViewComp> {};

} // namespace Kestrine
