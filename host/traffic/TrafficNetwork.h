// The car waypoint network the traffic drives on, read from a content asset
// ("Traffic/CarWaypoints"):
//   { "speedLimit": 40,
//     "waypoints": [ { "name": "x0 N z0 in", "position": [1.5, 0, -6],
//                      "next": ["x0 N z0 out", "z0 E x0 out"] }, ... ] }
// A waypoint links to the ones a car may drive to from it; each link is one
// lane segment. Several links from one waypoint make a crossing, where the
// car picks one. Disabled waypoints are never driven to nor spawned on.
// A link to an unknown name is logged once and dropped.
#pragma once

#include "host/math/Math.h"

#include <set>
#include <string>
#include <vector>

namespace Host {

struct TrafficWaypointData {
    std::string name;
    Vector3 position{0.0f};
    std::vector<std::string> next;

    template <class V>
    void Fields(V& v) {
        v("name", name);
        v("position", position);
        v("next", next);
    }
};

struct TrafficNetworkAsset {
    float speedLimit = 40.0f; // km/h
    std::vector<TrafficWaypointData> waypoints;

    template <class V>
    void Fields(V& v) {
        v("speedLimit", speedLimit);
        v("waypoints", waypoints);
    }
};

struct TrafficWaypoint {
    std::string name;
    Vector3 position{0.0f};
    std::vector<int> next;     // indexes
    std::vector<int> segments; // the segment of each link
    bool disabled = false;
    int junction =
        -1; // the crossing it belongs to: waypoints with several links out or in, and where those lead or come from
};

class TrafficNetwork {
public:
    TrafficNetwork() = default;
    explicit TrafficNetwork(const TrafficNetworkAsset& asset);

    int Count() const { return static_cast<int>(_points.size()); }
    int JunctionCount() const { return _junctions; }
    const TrafficWaypoint& At(int index) const { return _points[static_cast<size_t>(index)]; }
    float SpeedLimit() const { return _speedLimit; } // m/s
    int IndexOf(const std::string& name) const;
    bool Usable(int index) const { return index >= 0 && index < Count() && !At(index).disabled; }

    // Switches the named waypoints; with a centre given to DisableByNames,
    // every waypoint of those names is switched off wherever it lies (names
    // are unique here, the centre only says where the request came from).
    int EnableByNames(const std::set<std::string>& names);
    int DisableByNames(const std::set<std::string>& names);
    // Radius boundary included.
    int DisableInSphere(const Vector3& centre, float radius);
    void EnableAll();

    // Lane segments (from, to), one per link, enabled or not (Usable says).
    const std::vector<std::pair<int, int>>& Segments() const { return _segments; }
    // The segment nearest to a point whose direction is within 90 degrees
    // of `heading` (any direction when none is); -1 without segments.
    int NearestSegment(const Vector3& point, const Vector3& heading) const;

private:
    int Switch(const std::set<std::string>& names, bool disabled);

    std::vector<TrafficWaypoint> _points;
    std::vector<std::pair<int, int>> _segments; // every link, enabled or not
    float _speedLimit = 40.0f / 3.6f;
    int _junctions = 0;
};

// The point of segment a-b nearest to p, as a fraction 0..1 of its length.
float ProjectOnSegment(const Vector3& a, const Vector3& b, const Vector3& p);

} // namespace Host
