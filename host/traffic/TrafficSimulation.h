// The traffic package: cars of the given templates drive the lanes of a
// waypoint network (TrafficNetwork.h) around a reference object (the main
// camera's object). Designer fields: "network" (asset path), "vehicles"
// (template paths), "maxVehicles", "startVehicles" (active at the start,
// the maximum when negative), "spawnRadius" / "despawnRadius" (m, the
// ring: cars appear out of view between the two, and go back to the pool
// out of view beyond the outer one), "probeRadius", "probeMask" (layers the
// forward probe stops for), "lookAhead" (m along the lane the car steers
// to), "occluderMask" (layers whose walls hide a place from the camera, so
// cars may appear behind them), "acceleration", "braking" (m/s2).
//
// Each frame (Update): vehicles whose object went away leave the pool;
// surplus, far or jammed (standing 8 s) cars out of view are parked in the
// pool (inactive, kept for reuse; the start makes all of it); missing cars
// are placed from the pool, always out of view in the ring (the start fills
// it in one go, later frames top it up) and never in a lane something not
// driven by traffic stands in (a few lanes are looked along each frame), nor
// in one that leads only there; then every car
// traffic drives follows its lane at the speed limit, slowing before turns,
// behind the car ahead and for whatever the forward probe meets, and picks
// a link at random (the run's seeded source) at each crossing, one into a
// blocked lane only when every link leads into one. A car with a
// dynamic body moves by velocity, so its hits carry real speeds; a
// kinematic one (culled) by MovePosition. Its brake lamps light while it
// slows or stands. One car at a time goes through a crossing, and only when
// its exit is free; the others wait at its edge. A car whose TrafficVehicle is disabled, destroyed, or
// stopped (StopDriving) is left alone, but still counts as active.
#pragma once

#include "host/content/ResourceRef.h"
#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"
#include "host/traffic/TrafficControl.h"
#include "host/traffic/TrafficNetwork.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace Host {

class Camera;
class IRandom;
class Resources;
class Rigidbody;
class SceneObject;
class TrafficVehicle;
class VehicleLights;

struct TrafficStats {
    double startedAt = -1; // seconds since the run began; -1 until started
    int active = 0;        // vehicles in traffic (driven, stopped or taken)
    int driven = 0;        // of them, driven by traffic now
    int moving = 0;        // driven and faster than 1 m/s
    float meanSpeed = 0;   // of the moving ones, m/s
    int stuck = 0;         // driven, standing 10 s or more
    int spawned = 0;       // placed on a lane since the start
    int respawned = 0;     // of them, pooled cars placed again
    int culled = 0;        // active cars with a kinematic body
    int stopped = 0;       // active cars traffic does not drive (taken by theft or an AI driver)
};

class TrafficSimulation : public Behaviour, public TrafficControl {
public:
    ResourceRef<TrafficNetworkAsset> network;
    std::vector<TemplateRef> vehicles;
    int maxVehicles = 30;
    int startVehicles = -1; // the active count at the start; -1: the maximum
    float spawnRadius = 40.0f;
    float despawnRadius = 100.0f;
    float probeRadius = 0.7f;
    uint32_t probeMask = 0xFFFFFFFFu;
    float lookAhead = 6.0f;
    uint32_t occluderMask = 0; // layers whose walls hide a place from the camera; 0: only the view's edges do
    float acceleration = 3.0f;
    float braking = 7.0f;

    template <class V>
    void Fields(V& v) {
        v("network", network);
        v("vehicles", vehicles);
        v("maxVehicles", maxVehicles);
        v("startVehicles", startVehicles);
        v("spawnRadius", spawnRadius);
        v("despawnRadius", despawnRadius);
        v("probeRadius", probeRadius);
        v("probeMask", probeMask);
        v("lookAhead", lookAhead);
        v("occluderMask", occluderMask);
        v("acceleration", acceleration);
        v("braking", braking);
    }

    // Starts with the network and templates of the designer fields; false
    // (logged) when the network does not load. Cars run from the next Update.
    bool StartSimulation(SceneObject& reference, Resources& resources, IRandom& random);
    // The same with the network and templates given (tests, tools).
    void StartSimulation(SceneObject& reference, TrafficNetwork net, std::vector<ObjectHandle> templates,
                         IRandom& random);
    bool IsRunning() const { return _running; }

    int MaxVehicles() const { return maxVehicles; }
    // Clamped to 0..MaxVehicles(); starts at startVehicles.
    void SetActiveVehicles(int count);
    int TargetVehicles() const { return _target; }

    // False (nothing changes) until the simulation runs. The centre of a
    // disable request is not needed: names are unique in a network.
    bool EnableWaypointsByNames(const std::set<std::string>& names);
    bool DisableWaypointsByNames(const std::set<std::string>& names, const Vector3& centre);
    void DisableWaypointsInSphere(const Vector3& centre, float radius);
    void EnableAllWaypoints();
    const TrafficNetwork& Network() const { return _network; }

    // The car leaves traffic: deactivated and kept in the pool for reuse.
    // A car the simulation did not make is left as it is. False then.
    bool RemoveVehicle(SceneObject& car) override;
    bool Owns(const SceneObject& car) const { return Find(car) >= 0; }

    void StopDriving(TrafficVehicle& vehicle) override;
    // Traffic takes the car back on the lane nearest to where it stands.
    void ContinueDriving(TrafficVehicle& vehicle) override;

    TrafficStats Stats() const;
    // "Traffic: started at 0.1 s, 30 of 30 active, ..." ("not started" before).
    std::string SummaryLine() const;

    void Update() override;

private:
    struct Vehicle {
        ObjectHandle object;
        ComponentHandle<TrafficVehicle> driver;
        ComponentHandle<Rigidbody> body;
        ComponentHandle<VehicleLights> lights;
        int segment = -1; // index in the network's segments
        int next = -1;    // waypoint after the segment's end; -1 none chosen yet
        float speed = 0;
        float standing = 0; // seconds driven at a standstill
        bool inUse = false;
        bool placed = false; // on a lane once at least
        bool braking = false;
        int holds = -1;         // the crossing it has the right of way on
        int waitsFor = -1;      // the crossing it stands or slows before, waiting for its turn
        float along = 0;        // metres along its segment
        float lampsWarming = 0; // seconds the lamps stay lit after the car is made
    };
    // One car at a time crosses a junction: no gridlock of cars waiting for
    // each other in the middle. Held from a few metres before the crossing
    // until the car is out of it.
    struct Junction {
        ObjectHandle holder;
        float heldFor = 0; // a holder that got stuck inside gives way after a while
    };
    bool HoldsOrTakes(Vehicle& vehicle, int junction);
    // No car on the exit's lane stands within a car's length and a gap of a crossing's exit.
    bool RoomAt(const Vehicle& vehicle, int exit) const;
    // The waypoint where a way into the crossing from `waypoint` leaves it.
    int ExitOf(int waypoint, int junction) const;
    void Release(Vehicle& vehicle);

    int Find(const SceneObject& car) const;
    // Within the main camera's view and not hidden behind a wall of
    // occluderMask.
    bool InView(const Vector3& point, float radius) const;
    bool Hidden(const Camera& camera, const Vector3& point, float radius) const;
    void Park(Vehicle& vehicle);
    void Spawn();
    void MakePool();
    bool Place(Vehicle& vehicle, int segment, float along);
    // No car stands within a gap of the spot (more for one driving up to
    // it), and nothing of probeMask along a car's length there.
    bool SpotFree(const Vector3& position, const Vector3& lane) const;
    void Drive(Vehicle& vehicle, float dt);
    // A usable link on from the waypoint, at random; one that runs into a
    // blocked lane only when every one does.
    int ChooseNext(int waypoint);
    // The link from the waypoint to `next` runs into a lane something stands
    // in (a parked car, a car out of traffic, a prop), now or further on.
    bool RunsIntoABlock(int waypoint, int next) const;
    // Looks along a few lanes a frame for what stands in them (anything of
    // probeMask but the cars traffic drives).
    void Survey();
    bool LaneBlocked(int segment) const;
    float ClearDistance(const Vehicle& vehicle, const Vector3& position, const Vector3& forward, float reach) const;
    // The object is a car traffic drives that waits at the edge of the crossing.
    bool WaitsFor(const SceneObject* object, int junction) const;

    bool _running = false;
    double _startedAt = -1;
    ObjectHandle _reference;
    IRandom* _random = nullptr;
    TrafficNetwork _network;
    std::vector<ObjectHandle> _templates;
    std::vector<Vehicle> _vehicles;
    std::vector<Junction> _junctions;
    std::vector<uint8_t> _blocked;  // per segment: something not driven by traffic stands in its lane
    std::vector<uint8_t> _deadEnds; // per waypoint: every way on from it runs into a blocked lane
    size_t _surveyed = 0;           // the next segment to look along
    int _target = 0;
    int _spawned = 0;
    int _respawned = 0;
    bool _startFilled = false; // the start's fill was tried
};

} // namespace Host
