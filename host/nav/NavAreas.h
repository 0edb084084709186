// Navigation areas. A polygon's area is 0..31; its query flags are 1 << area,
// so an area mask selects areas by bit (mask 8 = area 3 = roads).
#pragma once

#include <cstdint>

namespace Host {

namespace NavArea {
inline constexpr uint8_t Walkable = 0; // sidewalks, squares
inline constexpr uint8_t NotWalkable = 1;
inline constexpr uint8_t Jump = 2;
inline constexpr uint8_t Road = 3;
inline constexpr int Count = 32;
} // namespace NavArea

inline constexpr int32_t kNavAllAreas = -1;

inline constexpr int32_t NavAreaBit(uint8_t area) { return int32_t(uint32_t(1) << area); }

} // namespace Host
