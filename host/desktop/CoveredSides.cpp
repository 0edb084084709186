#include "host/desktop/CoveredSides.h"

#include <algorithm>
#include <cmath>

namespace Host::Desktop {
namespace {

// World units: the city's boxes sit on exact quarter-metre steps.
constexpr float kSlack = 1e-3f;

float PlaneOf(const Bounds& box, int side) {
    const int axis = side / 2;
    return side % 2 == 0 ? box.Max()[axis] : box.Min()[axis];
}

// The other box's side spans this one's across the two other axes.
bool Spans(const Bounds& outer, const Bounds& inner, int axis) {
    for (int k = 1; k < 3; ++k) {
        const int a = (axis + k) % 3;
        if (outer.Min()[a] > inner.Min()[a] + kSlack || outer.Max()[a] < inner.Max()[a] - kSlack) return false;
    }
    return true;
}

} // namespace

bool CoveredSides::MapSides(const Matrix4x4& m, SideMap& worldOf) {
    const glm::mat3 turn(m);
    if (glm::determinant(turn) <= 0.0f) return false;
    for (int k = 0; k < 3; ++k) {
        const Vector3 column = turn[k];
        const float length = glm::length(column);
        int axis = -1;
        for (int w = 0; w < 3; ++w)
            if (std::abs(column[w]) >= length * (1.0f - 1e-5f)) axis = w;
        if (axis < 0 || !(length > 0.0f)) return false;
        const bool flips = column[axis] < 0.0f;
        worldOf[static_cast<size_t>(BoxSide::High(k))] = flips ? BoxSide::Low(axis) : BoxSide::High(axis);
        worldOf[static_cast<size_t>(BoxSide::Low(k))] = flips ? BoxSide::High(axis) : BoxSide::Low(axis);
    }
    return true;
}

uint8_t CoveredSides::ToWorld(const SideMap& worldOf, uint8_t local) {
    uint8_t world = 0;
    for (int s = 0; s < 6; ++s)
        if (local & BoxSide::Bit(s)) world |= BoxSide::Bit(worldOf[static_cast<size_t>(s)]);
    return world;
}

uint8_t CoveredSides::ToLocal(const SideMap& worldOf, uint8_t world) {
    uint8_t local = 0;
    for (int s = 0; s < 6; ++s)
        if (world & BoxSide::Bit(worldOf[static_cast<size_t>(s)])) local |= BoxSide::Bit(s);
    return local;
}

void CoveredSides::Find(const std::vector<Box>& boxes, std::vector<uint8_t>& covered) {
    covered.assign(boxes.size(), 0);
    _closed.clear();
    for (uint32_t i = 0; i < boxes.size(); ++i)
        for (int s = 0; s < 6; ++s)
            if (boxes[i].closedSides & BoxSide::Bit(s)) _closed.push_back({s, PlaneOf(boxes[i].world, s), i});
    if (_closed.empty()) return;
    std::sort(_closed.begin(), _closed.end());
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        for (int s = 0; s < 6; ++s) {
            if (!(box.edgeSides & BoxSide::Bit(s))) continue;
            // The neighbour's side that faces this one: the same axis, the other way.
            const int facing = s ^ 1;
            const float plane = PlaneOf(box.world, s);
            auto it = std::lower_bound(_closed.begin(), _closed.end(), Closed{facing, plane - kSlack, 0});
            for (; it != _closed.end() && it->side == facing && it->plane <= plane + kSlack; ++it) {
                if (it->box == i || !Spans(boxes[it->box].world, box.world, s / 2)) continue;
                covered[i] |= BoxSide::Bit(s);
                break;
            }
        }
    }
}

} // namespace Host::Desktop
