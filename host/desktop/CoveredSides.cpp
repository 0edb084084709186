/*
 * Finds which sides of world-space boxes lie against another box's closed side that spans them,
 * and which groups of boxes show the eye no open side. Find is the entry: covered sides and groups
 * depend on the boxes alone and are kept until the list changes, while sealing depends on the eye
 * and is redone on each call. Sides are numbered 0 to 5, two to an axis with the high one first,
 * and sets of them are bits in a byte. Neighbours are found by binary search in lists sorted by
 * side and plane.
 */
#include "host/desktop/CoveredSides.h"

#include <algorithm>
#include <cmath>

namespace Host::Desktop {
namespace {

// World units: the city's boxes sit on exact quarter-metre steps.
constexpr float kSlack = 1e-3f;

// Side 3 is axis 3 / 2 = 1 and odd, so its plane is the box's low y.
float PlaneOf(const Bounds& box, int side) {
    const int axis = side / 2;
    return side % 2 == 0 ? box.Max()[axis] : box.Min()[axis];
}

bool Near(float a, float b) { return std::abs(a - b) <= kSlack; }

// Boxes with faces on their sides: the others take no part.
bool Takes(const CoveredSides::Box& box) { return (box.edgeSides | box.closedSides) != 0; }

// The other box's side spans this one's across the two other axes.
bool Spans(const Bounds& outer, const Bounds& inner, int axis) {
    // Steps through the two axes other than `axis`: for axis 1 they are 2 and 0.
    for (int k = 1; k < 3; ++k) {
        const int a = (axis + k) % 3;
        if (outer.Min()[a] > inner.Min()[a] + kSlack || outer.Max()[a] < inner.Max()[a] - kSlack) return false;
    }
    return true;
}

} // namespace

bool CoveredSides::MapSides(const Matrix4x4& m, SideMap& worldOf) {
    const glm::mat3 turn(m);
    // Refuses mirroring and flattening matrices. `worldOf` is to be used only when this method
    // returns true, since a later refusal may leave it partly filled.
    if (glm::determinant(turn) <= 0.0f) return false;
    for (int k = 0; k < 3; ++k) {
        const Vector3 column = turn[k];
        const float length = glm::length(column);
        int axis = -1;
        for (int w = 0; w < 3; ++w)
            if (std::abs(column[w]) >= length * (1.0f - 1e-5f)) axis = w;
        if (axis < 0 || !(length > 0.0f)) return false;
        // A quarter turn about z sends local x to world y and local y to world -x, so High(0) maps
        // to High(1), and High(1) to Low(0).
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

// Undoes ToWorld as long as `worldOf` sends each side to a different one.
uint8_t CoveredSides::ToLocal(const SideMap& worldOf, uint8_t world) {
    uint8_t local = 0;
    for (int s = 0; s < 6; ++s)
        if (world & BoxSide::Bit(worldOf[static_cast<size_t>(s)])) local |= BoxSide::Bit(s);
    return local;
}

void CoveredSides::Find(const std::vector<Box>& boxes, Vector3 eye, std::vector<uint8_t>& covered,
                        std::vector<uint8_t>& sealed) {
    // The whole list is compared, so a change to one box recomputes covers and groups for all of
    // them.
    if (boxes.empty() || boxes != _known) {
        _known = boxes;
        FindCovered(boxes, _covered);
        Join(boxes);
    }
    covered = _covered;
    Seal(boxes, eye, covered, sealed);
}

void CoveredSides::FindCovered(const std::vector<Box>& boxes, std::vector<uint8_t>& covered) {
    covered.assign(boxes.size(), 0);
    _closed.clear();
    for (uint32_t i = 0; i < boxes.size(); ++i)
        for (int s = 0; s < 6; ++s)
            if (boxes[i].closedSides & BoxSide::Bit(s)) _closed.push_back({s, PlaneOf(boxes[i].world, s), i});
    if (_closed.empty()) return;
    // The searches here need this order: by side first, then by plane, so that candidates within
    // the slack lie next to each other.
    std::sort(_closed.begin(), _closed.end());
    for (uint32_t i = 0; i < boxes.size(); ++i) {
        const Box& box = boxes[i];
        if (!Takes(box)) continue;
        for (int s = 0; s < 6; ++s) {
            // The neighbour's side that faces this one: the same axis, the other way.
            const int facing = s ^ 1;
            const float plane = PlaneOf(box.world, s);
            // Starts at the lowest plane still within the slack; box 0 in the probe puts it ahead
            // of entries with an equal side and plane.
            auto it = std::lower_bound(_closed.begin(), _closed.end(), SideAt{facing, plane - kSlack, 0});
            for (; it != _closed.end() && it->side == facing && it->plane <= plane + kSlack; ++it) {
                // The neighbour may be larger than this side but must span it alone: two boxes
                // that each hide half of it do not count.
                if (it->box == i || !Spans(boxes[it->box].world, box.world, s / 2)) continue;
                covered[i] |= BoxSide::Bit(s);
                break;
            }
        }
    }
}

// Finds the box that stands for the group. It also shortens the chain by linking boxes to their
// grandparents, so a lookup writes to `_parent`.
uint32_t CoveredSides::Root(uint32_t box) {
    while (_parent[box] != box) box = _parent[box] = _parent[_parent[box]];
    return box;
}

void CoveredSides::Join(const std::vector<Box>& boxes) {
    const auto n = static_cast<uint32_t>(boxes.size());
    _parent.resize(n);
    // By group root: -1 for a box joined to none, 0 to 2 for the one axis the group runs along, -2
    // once it has joined on more than one.
    _joinAxis.assign(n, -1);
    _open.clear();
    for (uint32_t i = 0; i < n; ++i) {
        _parent[i] = i;
        if (!Takes(boxes[i])) continue;
        for (int s = 0; s < 6; ++s)
            if (!(boxes[i].closedSides & BoxSide::Bit(s))) _open.push_back({s, PlaneOf(boxes[i].world, s), i});
    }
    std::sort(_open.begin(), _open.end());
    // Open sides that meet with the very same rectangle: one hollow runs through both.
    for (const SideAt& side : _open) {
        if (side.side % 2 != 0) continue; // each meeting once, from its high side
        const Bounds& box = boxes[side.box].world;
        const int axis = side.side / 2;
        auto it = std::lower_bound(_open.begin(), _open.end(), SideAt{side.side + 1, side.plane - kSlack, 0});
        for (; it != _open.end() && it->side == side.side + 1 && it->plane <= side.plane + kSlack; ++it) {
            const Bounds& other = boxes[it->box].world;
            // Spanning is asked both ways, which makes the rectangles equal within the slack; a
            // cover needs it only one way.
            if (it->box == side.box || !Spans(other, box, axis) || !Spans(box, other, axis)) continue;
            const uint32_t a = Root(side.box), b = Root(it->box);
            const int axisA = _joinAxis[a], axisB = _joinAxis[b];
            // A run joined along x that then meets a box along z becomes -2 and stays so, since -2
            // differs from every axis.
            const bool otherAxis = (axisA != -1 && axisA != axis) || (axisB != -1 && axisB != axis);
            _parent[b] = a;
            _joinAxis[a] = otherAxis ? -2 : axis;
        }
    }
    _union.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t root = Root(i);
        const Bounds& box = boxes[i].world;
        // Roots are seeded in a pass of their own, because a root may have a higher index than its
        // members, which the next loop adds to it.
        if (root == i) _union[i] = box;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t root = Root(i);
        if (root == i) continue;
        const Vector3 low = glm::min(_union[root].Min(), boxes[i].world.Min());
        const Vector3 high = glm::max(_union[root].Max(), boxes[i].world.Max());
        // Bounds takes centre and half size: low 0 and high 6 give 3 and 3.
        _union[root] = {(low + high) * 0.5f, (high - low) * 0.5f};
    }
}

void CoveredSides::Seal(const std::vector<Box>& boxes, Vector3 eye, const std::vector<uint8_t>& covered,
                        std::vector<uint8_t>& sealed) {
    const auto n = static_cast<uint32_t>(boxes.size());
    sealed.assign(n, 0);
    // Indexed by root. Groups start as sealed, and each box can only take that away.
    _groupSealed.assign(n, 1);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t root = Root(i);
        const Bounds& whole = _union[root];
        // Joined on two axes the group may not be one box; with the eye inside it, nothing is sealed off.
        if (!Takes(boxes[i]) || _joinAxis[root] == -2 ||
            glm::all(glm::lessThanEqual(glm::abs(eye - whole.center), whole.extents + Vector3(kSlack)))) {
            _groupSealed[root] = 0;
            continue;
        }
        // Each side of the whole the eye faces is made of its boxes' sides on it: closed or covered.
        for (int s = 0; s < 6; ++s) {
            const int axis = s / 2;
            const float plane = PlaneOf(boxes[i].world, s);
            // Sides where the group's boxes meet lie inside the whole, not on its surface, and do
            // not matter.
            if (!Near(plane, PlaneOf(whole, s))) continue;
            // An eye level with the plane, within the slack, does not face the side.
            const bool faced = s % 2 == 0 ? eye[axis] > plane + kSlack : eye[axis] < plane - kSlack;
            const uint8_t bit = BoxSide::Bit(s);
            if (faced && !(boxes[i].closedSides & bit) && !(covered[i] & bit)) _groupSealed[root] = 0;
        }
    }
    // Copied out only after all boxes were seen, as the last one of a group may still unseal it.
    for (uint32_t i = 0; i < n; ++i) sealed[i] = _groupSealed[Root(i)];
}

} // namespace Host::Desktop
