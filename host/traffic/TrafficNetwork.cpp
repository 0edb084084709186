/*
 * Builds a directed graph of waypoints from an asset and answers queries on it. The constructor
 * first gives names their indexes, then resolves links into segments, and last groups waypoints
 * into numbered crossings. Indexes stay fixed afterwards; the switching methods change just the
 * disabled flags, so segments and crossings remain as built.
 */
#include "host/traffic/TrafficNetwork.h"

#include "host/log/Log.h"

#include <limits>
#include <map>

namespace Host {

// The limit goes from km/h to m/s, 40 becoming about 11.1, and a negative one counts as 0.
TrafficNetwork::TrafficNetwork(const TrafficNetworkAsset& asset)
    : _speedLimit(std::max(0.0f, asset.speedLimit) / 3.6f) {
    std::map<std::string, int, std::less<>> byName;
    for (const TrafficWaypointData& data : asset.waypoints) {
        // The index is the position the point is about to take in `_points`; a duplicate adds
        // neither a name nor a point, so the two stay in step.
        if (!byName.emplace(data.name, static_cast<int>(_points.size())).second) {
            Log::Warning("Traffic: waypoint \"" + data.name + "\" is named twice; the second is dropped");
            continue;
        }
        _points.push_back({data.name, data.position, {}, {}, false, -1});
    }
    // Needs a pass of its own, as a link may name a waypoint that comes later in the asset.
    for (const TrafficWaypointData& data : asset.waypoints) {
        const int from = byName.at(data.name);
        if (!_points[static_cast<size_t>(from)].next.empty()) continue; // the dropped twin
        for (const std::string& name : data.next) {
            auto it = byName.find(name);
            // A link from a waypoint to itself is dropped as well.
            if (it == byName.end() || it->second == from) {
                Log::Warning("Traffic: waypoint \"" + data.name + "\" links to unknown \"" + name + "\"; dropped");
                continue;
            }
            _points[static_cast<size_t>(from)].next.push_back(it->second);
            // Pushed together with `next`, so entry i of both lists describes the same link.
            _points[static_cast<size_t>(from)].segments.push_back(static_cast<int>(_segments.size()));
            _segments.emplace_back(from, it->second);
        }
    }
    // A crossing: the waypoints with a choice of links and every waypoint
    // they lead to, and the waypoints where several links meet with the
    // ones those links come from (a turn that runs through a waypoint of its
    // own joins its crossing where it meets the lane it turns into), all
    // joined where they share one.
    std::vector<int> parent(_points.size());
    for (size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
    // Finds the representative of a group, shortening the chain of parents on the way so later
    // lookups are quicker.
    auto root = [&](int i) {
        while (parent[static_cast<size_t>(i)] != i)
            i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    };
    std::vector<bool> inCrossing(_points.size(), false);
    auto join = [&](int a, int b) {
        inCrossing[static_cast<size_t>(a)] = inCrossing[static_cast<size_t>(b)] = true;
        parent[static_cast<size_t>(root(b))] = root(a);
    };
    std::vector<int> incoming(_points.size(), 0);
    for (const auto& [from, to] : _segments) ++incoming[static_cast<size_t>(to)];
    // With links A-B, A-C and D-C, A has two ways out and C two ways in, so all four waypoints end
    // up in one crossing through the shared A-C.
    for (const auto& [from, to] : _segments)
        if (_points[static_cast<size_t>(from)].next.size() >= 2 || incoming[static_cast<size_t>(to)] >= 2)
            join(from, to);
    // Numbers crossings from 0 in order of their first waypoint: a new root gets the current map
    // size, a known root keeps its number. Waypoints outside crossings keep -1.
    std::map<int, int> ids;
    for (size_t i = 0; i < _points.size(); ++i)
        if (inCrossing[i])
            _points[i].junction = ids.emplace(root(static_cast<int>(i)), static_cast<int>(ids.size())).first->second;
    _junctions = static_cast<int>(ids.size());
}

int TrafficNetwork::IndexOf(const std::string& name) const {
    for (int i = 0; i < Count(); ++i)
        if (At(i).name == name) return i;
    return -1;
}

// Returns how many waypoints really changed; unknown names and those already in the wanted state
// are not counted.
int TrafficNetwork::Switch(const std::set<std::string>& names, bool disabled) {
    int changed = 0;
    for (TrafficWaypoint& point : _points)
        if (names.count(point.name) && point.disabled != disabled) {
            point.disabled = disabled;
            ++changed;
        }
    return changed;
}

int TrafficNetwork::EnableByNames(const std::set<std::string>& names) { return Switch(names, false); }

int TrafficNetwork::DisableByNames(const std::set<std::string>& names) { return Switch(names, true); }

int TrafficNetwork::DisableInSphere(const Vector3& centre, float radius) {
    int changed = 0;
    for (TrafficWaypoint& point : _points)
        if (!point.disabled && Distance(point.position, centre) <= radius) {
            point.disabled = true;
            ++changed;
        }
    return changed;
}

void TrafficNetwork::EnableAll() {
    for (TrafficWaypoint& point : _points) point.disabled = false;
}

// For a = (0,0,0), b = (10,0,0) and p = (4,3,0) this is 40 / 100 = 0.4. Points beyond an end are
// clamped to it, and a segment without length gives 0 instead of dividing by zero.
float ProjectOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    const Vector3 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    return length2 <= 0.0f ? 0.0f : Clamp01(glm::dot(p - a, ab) / length2);
}

// Compares the distance to the closest point on each segment, disabled ends included, so callers
// check Usable themselves. On a tie the earlier segment wins. The result is also -1 when no
// segment runs along the heading.
int TrafficNetwork::NearestSegment(const Vector3& point, const Vector3& heading) const {
    int best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    // A heading shorter than about 0.001 counts as none.
    const bool anyDirection = SqrMagnitude(heading) < 1e-6f;
    for (size_t i = 0; i < _segments.size(); ++i) {
        const Vector3& a = At(_segments[i].first).position;
        const Vector3& b = At(_segments[i].second).position;
        // Segments at exactly 90 degrees are left out too, as their dot product is 0.
        if (!anyDirection && glm::dot(b - a, heading) <= 0.0f) continue;
        const float distance = Distance(Lerp(a, b, ProjectOnSegment(a, b, point)), point);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

} // namespace Host
