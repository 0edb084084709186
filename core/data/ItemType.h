// Item kinds. Declared in core because the player service holds the selected
// supply; the items feature adds its kinds here.
#pragma once

#include "core/data/JsonRecord.h"

namespace Kestrine {

enum class ItemType : int { Money = 0 };

template <>
struct EnumNames<ItemType> {
    static constexpr EnumName<ItemType> Values[] = {{ItemType::Money, "Money"}};
};

} // namespace Kestrine
