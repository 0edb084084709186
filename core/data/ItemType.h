// Item kinds. Declared in core because the player service holds the selected
// supply; the items feature adds its kinds here.
#pragma once

#include "core/data/JsonRecord.h"

namespace Kestrine {

enum class ItemType : int { Money = 0 };

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::ItemType> {
    static constexpr Host::EnumName<Kestrine::ItemType> Values[] = {{Kestrine::ItemType::Money, "Money"}};
};
