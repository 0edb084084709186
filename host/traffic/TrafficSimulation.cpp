#include "host/traffic/TrafficSimulation.h"

#include "host/camera/Camera.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/random/IRandom.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "host/traffic/TrafficVehicle.h"
#include "host/traffic/VehicleLights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace Host {

namespace {

constexpr float kCarLength = 4.8f;        // bumper to bumper, for gaps
constexpr float kStopGap = 2.0f;          // left to the car ahead when standing
constexpr float kCornerSpeed = 4.5f;      // m/s through a turn
constexpr float kTurnRoundSpeed = 2.5f;   // m/s turning round at a street's end
constexpr float kJunctionWait = 12.0f;    // m before a crossing where a car asks for the right of way
constexpr float kJunctionGiveWay = 10.0f; // s a car may hold a crossing
constexpr float kTurnRate = 110.0f;       // degrees a second
constexpr float kStuckAfter = 10.0f;      // seconds standing while driven
constexpr float kJammedFor = 8.0f;        // seconds standing before an unseen car is placed elsewhere
constexpr float kSpawnGap = 10.0f;        // m between a new car and any other
constexpr float kLampWarmUp = 0.5f;       // seconds a new car's lamps stay lit
constexpr int kStartTries = 1024;         // places tried for the start's fill
constexpr float kNearOccluder = 6.0f;     // m from the camera within which nothing hides a car

Vector3 Flat(const Vector3& v) { return {v.x, 0.0f, v.z}; }

bool IsPartOf(const SceneObject* object, const SceneObject* root) {
    for (; object; object = object->Parent())
        if (object == root) return true;
    return false;
}

// Stopping distance at `braking` from `speed` down to nought.
float SpeedFor(float distance, float braking) { return std::sqrt(std::max(0.0f, 2.0f * braking * distance)); }

} // namespace

bool TrafficSimulation::StartSimulation(SceneObject& reference, Resources& resources, IRandom& random) {
    auto asset = network.IsSet() ? resources.LoadConfig<TrafficNetworkAsset>(network.path) : nullptr;
    if (!asset) {
        Log::Error("Traffic: no waypoint network (\"network\" names " +
                   (network.IsSet() ? network.path : std::string("nothing")) + "); no traffic runs");
        return false;
    }
    std::vector<ObjectHandle> templates;
    for (const TemplateRef& ref : vehicles)
        if (ObjectHandle loaded = resources.LoadTemplate(ref.path); loaded.IsAlive()) templates.push_back(loaded);
    StartSimulation(reference, TrafficNetwork(*asset), std::move(templates), random);
    return true;
}

void TrafficSimulation::StartSimulation(SceneObject& reference, TrafficNetwork net, std::vector<ObjectHandle> templates,
                                        IRandom& random) {
    _network = std::move(net);
    _templates = std::move(templates);
    _reference = reference.Handle();
    _random = &random;
    maxVehicles = std::max(0, maxVehicles);
    _target = startVehicles < 0 ? maxVehicles : std::min(startVehicles, maxVehicles);
    _junctions.assign(static_cast<size_t>(_network.JunctionCount()), {});
    _blocked.assign(_network.Segments().size(), 0);
    _deadEnds.assign(static_cast<size_t>(_network.Count()), 0);
    _surveyed = 0;
    _vehicles.reserve(static_cast<size_t>(maxVehicles));
    _running = true;
    _startedAt = GetTime().TimeSinceStart();
    if (_templates.empty()) Log::Warning("Traffic: no vehicle templates; the network stays empty");
}

void TrafficSimulation::SetActiveVehicles(int count) { _target = std::clamp(count, 0, maxVehicles); }

bool TrafficSimulation::EnableWaypointsByNames(const std::set<std::string>& names) {
    if (!_running) return false;
    _network.EnableByNames(names);
    return true;
}

bool TrafficSimulation::DisableWaypointsByNames(const std::set<std::string>& names, const Vector3&) {
    if (!_running) return false;
    _network.DisableByNames(names);
    return true;
}

void TrafficSimulation::DisableWaypointsInSphere(const Vector3& centre, float radius) {
    _network.DisableInSphere(centre, radius);
}

void TrafficSimulation::EnableAllWaypoints() { _network.EnableAll(); }

int TrafficSimulation::Find(const SceneObject& car) const {
    for (size_t i = 0; i < _vehicles.size(); ++i)
        if (_vehicles[i].object.Get() == &car) return static_cast<int>(i);
    return -1;
}

bool TrafficSimulation::RemoveVehicle(SceneObject& car) {
    const int index = Find(car);
    if (index < 0) return false;
    Park(_vehicles[static_cast<size_t>(index)]);
    return true;
}

void TrafficSimulation::StopDriving(TrafficVehicle& vehicle) {
    vehicle.SetDriven(false);
    if (VehicleLights* lights = vehicle.Object().GetBehaviour<VehicleLights>()) lights->SetBrakeLights(false);
    if (const int index = Find(vehicle.Object()); index >= 0) {
        _vehicles[static_cast<size_t>(index)].speed = 0;
        Release(_vehicles[static_cast<size_t>(index)]);
    }
}

void TrafficSimulation::Release(Vehicle& vehicle) {
    if (vehicle.holds >= 0 && vehicle.holds < static_cast<int>(_junctions.size()) &&
        _junctions[static_cast<size_t>(vehicle.holds)].holder == vehicle.object)
        _junctions[static_cast<size_t>(vehicle.holds)] = {};
    vehicle.holds = -1;
}

bool TrafficSimulation::RoomAt(const Vehicle& vehicle, int exit) const {
    // Only cars on the lane the exit leads into take its room: the lane
    // beside it, the other way, waits for the crossing from the other side.
    const TrafficWaypoint& at = _network.At(exit);
    const Vector3 lane = at.next.empty() ? Vector3(0.0f) : Flat(_network.At(at.next[0]).position - at.position);
    for (const Vehicle& other : _vehicles)
        if (const SceneObject* o = other.object.Get();
            other.inUse && o && &other != &vehicle &&
            Distance(Flat(o->GetTransform().Position()), Flat(at.position)) < kCarLength + kStopGap &&
            (at.next.empty() || Angle(Flat(o->GetTransform().Forward()), lane) < 60.0f))
            return false;
    return true;
}

int TrafficSimulation::ExitOf(int waypoint, int junction) const {
    // Through a turn's own waypoint to where the lane it turns into begins.
    for (int steps = 0; steps < 4; ++steps) {
        const TrafficWaypoint& at = _network.At(waypoint);
        if (at.next.size() != 1 || _network.At(at.next[0]).junction != junction) break;
        waypoint = at.next[0];
    }
    return waypoint;
}

bool TrafficSimulation::HoldsOrTakes(Vehicle& vehicle, int junction) {
    Junction& j = _junctions[static_cast<size_t>(junction)];
    if (j.holder == vehicle.object) return true;
    if (SceneObject* holder = j.holder.Get(); holder && j.heldFor < kJunctionGiveWay) {
        const int index = Find(*holder);
        const Vehicle* other = index >= 0 ? &_vehicles[static_cast<size_t>(index)] : nullptr;
        const TrafficVehicle* driver = other ? other->driver.Get() : nullptr;
        if (other && other->inUse && other->holds == junction && driver && driver->Enabled() && driver->IsDriven())
            return false;
    }
    j = {vehicle.object, 0.0f};
    vehicle.holds = junction;
    return true;
}

void TrafficSimulation::ContinueDriving(TrafficVehicle& vehicle) {
    vehicle.SetDriven(true);
    const int index = Find(vehicle.Object());
    if (index < 0) return;
    Vehicle& v = _vehicles[static_cast<size_t>(index)];
    const Transform& t = vehicle.GetTransform();
    v.segment = _network.NearestSegment(t.Position(), Flat(t.Forward()));
    v.next = -1;
    v.standing = 0;
    v.speed = 0;
    if (Rigidbody* body = v.body.Get(); body && !body->IsKinematic()) v.speed = Magnitude(Flat(body->Velocity()));
}

void TrafficSimulation::Park(Vehicle& vehicle) {
    Release(vehicle);
    vehicle.inUse = false;
    vehicle.speed = 0;
    vehicle.segment = vehicle.next = -1;
    if (TrafficVehicle* driver = vehicle.driver.Get()) driver->SetDriven(true);
    if (SceneObject* object = vehicle.object.Get()) object->SetActive(false);
}

bool TrafficSimulation::InView(const Vector3& point, float radius) const {
    const Camera* camera = Camera::Main(GetScene());
    if (!camera) return false;
    const Vector3 v = camera->WorldToViewportPoint(point);
    if (v.z < -radius || v.z > camera->farClipPlane + radius) return false;
    // A sphere near the camera covers more of the screen.
    const float margin = 0.1f + radius / std::max(1.0f, v.z);
    if (v.x <= -margin || v.x >= 1.0f + margin || v.y <= -margin || v.y >= 1.0f + margin) return false;
    return !Hidden(*camera, point, radius);
}

bool TrafficSimulation::Hidden(const Camera& camera, const Vector3& point, float radius) const {
    PhysicsScene* physics = occluderMask != 0 ? PhysicsScene::Find(GetScene()) : nullptr;
    if (!physics) return false;
    // Hidden when a wall stands before the car's roof at both its sides and
    // before its foot. Walls right by the camera are not counted: the
    // player's own body stands there.
    const Vector3 eye = camera.GetTransform().Position();
    const Vector3 side = Normalized(Flat(camera.GetTransform().Right())) * radius;
    std::array<RaycastHit, 4> hits{};
    for (const Vector3& target :
         {point + Vector3(0, 1.6f, 0) - side, point + Vector3(0, 1.6f, 0) + side, point + Vector3(0, 0.3f, 0)}) {
        const Vector3 to = target - eye;
        const float distance = Magnitude(to);
        if (distance < kNearOccluder) return false;
        const int count = physics->World().RaycastNonAlloc(eye, to / distance, hits, distance, occluderMask,
                                                           QueryTriggerInteraction::Ignore);
        bool blocked = false;
        for (int i = 0; i < count && !blocked; ++i) blocked = hits[static_cast<size_t>(i)].distance > kNearOccluder;
        if (!blocked) return false;
    }
    return true;
}

int TrafficSimulation::ChooseNext(int waypoint) {
    const TrafficWaypoint& point = _network.At(waypoint);
    int usable = 0, open = 0;
    for (int next : point.next)
        if (_network.Usable(next)) {
            ++usable;
            open += RunsIntoABlock(waypoint, next) ? 0 : 1;
        }
    if (usable == 0) return -1;
    const bool anyOpen = open > 0;
    int pick = _random ? _random->Range(0, anyOpen ? open : usable) : 0;
    for (int next : point.next)
        if (_network.Usable(next) && (!anyOpen || !RunsIntoABlock(waypoint, next)) && pick-- == 0) return next;
    return -1;
}

bool TrafficSimulation::RunsIntoABlock(int waypoint, int next) const {
    const TrafficWaypoint& point = _network.At(waypoint);
    for (size_t i = 0; i < point.next.size(); ++i)
        if (point.next[i] == next)
            return _blocked[static_cast<size_t>(point.segments[i])] != 0 || _deadEnds[static_cast<size_t>(next)] != 0;
    return false;
}

bool TrafficSimulation::LaneBlocked(int segment) const {
    PhysicsScene* physics = PhysicsScene::Find(GetScene());
    const auto [from, to] = _network.Segments()[static_cast<size_t>(segment)];
    // Crossings are kept by their right of way, not looked along.
    if (!physics || (_network.At(from).junction >= 0 && _network.At(from).junction == _network.At(to).junction))
        return false;
    const Vector3 a = _network.At(from).position, b = _network.At(to).position;
    const float length = Distance(Flat(a), Flat(b));
    if (length < 1e-3f) return false;
    const Vector3 lane = Flat(b - a) / length;
    const Vector3 side = Vector3(lane.z, 0.0f, -lane.x) * probeRadius;
    std::array<RaycastHit, 8> hits{};
    for (const Vector3& start : {a - side, a, a + side}) {
        const int count = physics->World().RaycastNonAlloc(start + Vector3(0, 1.0f, 0), lane, hits, length, probeMask,
                                                           QueryTriggerInteraction::Ignore);
        for (int i = 0; i < count; ++i) {
            const SceneObject* hit = physics->GetColliderObject(hits[static_cast<size_t>(i)].collider);
            bool driven = false;
            for (const Vehicle& v : _vehicles) {
                const TrafficVehicle* driver = v.driver.Get();
                if (v.inUse && driver && driver->Enabled() && driver->IsDriven() && IsPartOf(hit, v.object.Get())) {
                    driven = true;
                    break;
                }
            }
            if (!driven) return true;
        }
    }
    return false;
}

void TrafficSimulation::Survey() {
    const size_t segments = _network.Segments().size();
    if (segments == 0) return;
    // A few lanes a frame, the whole network in a fraction of a second; at
    // the start all of them, before the start's fill.
    bool changed = false;
    const size_t count = _startFilled ? std::min<size_t>(6, segments) : segments;
    for (size_t i = 0; i < count; ++i, _surveyed = (_surveyed + 1) % segments) {
        const uint8_t blocked = LaneBlocked(static_cast<int>(_surveyed)) ? 1 : 0;
        changed = changed || blocked != _blocked[_surveyed];
        _blocked[_surveyed] = blocked;
    }
    if (!changed) return;
    // A waypoint every way on from which runs into a blocked lane, now or
    // further on, is a dead end too.
    std::fill(_deadEnds.begin(), _deadEnds.end(), 0);
    for (bool grew = true; grew;) {
        grew = false;
        for (int w = 0; w < _network.Count(); ++w) {
            const TrafficWaypoint& point = _network.At(w);
            if (_deadEnds[static_cast<size_t>(w)] || point.next.empty()) continue;
            bool open = false;
            for (int next : point.next) open = open || !RunsIntoABlock(w, next);
            if (!open) {
                _deadEnds[static_cast<size_t>(w)] = 1;
                grew = true;
            }
        }
    }
}

bool TrafficSimulation::Place(Vehicle& vehicle, int segment, float along) {
    SceneObject* object = vehicle.object.Get();
    if (!object) return false;
    const auto [from, to] = _network.Segments()[static_cast<size_t>(segment)];
    const Vector3 a = _network.At(from).position;
    const Vector3 b = _network.At(to).position;
    const Vector3 position = Lerp(a, b, along);
    const Quaternion rotation = LookRotation(Normalized(Flat(b - a)));
    vehicle.segment = segment;
    vehicle.next = -1;
    vehicle.along = along * Distance(Flat(a), Flat(b));
    vehicle.standing = 0;
    vehicle.waitsFor = -1;
    vehicle.inUse = true;
    vehicle.braking = false;
    if (TrafficVehicle* driver = vehicle.driver.Get()) driver->SetDriven(true);
    object->GetTransform().SetPositionAndRotation(position, rotation);
    object->SetActive(true);
    // Half the limit, or slow enough to stop behind what stands ahead.
    vehicle.speed = std::min(
        _network.SpeedLimit() * 0.5f,
        SpeedFor(ClearDistance(vehicle, position, Normalized(Flat(b - a)), kJunctionWait) - kStopGap, braking * 0.6f));
    if (Rigidbody* body = vehicle.body.Get()) {
        body->SetPositionAndRotation(position, rotation);
        if (!body->IsKinematic()) {
            body->SetVelocity(Normalized(Flat(b - a)) * vehicle.speed);
            body->SetAngularVelocity(Vector3(0.0f));
        }
    }
    return true;
}

void TrafficSimulation::Spawn() {
    const SceneObject* reference = _reference.Get();
    if (!reference || _network.Segments().empty()) return;
    const Vector3 centre = reference->GetTransform().Position();
    int inUse = 0;
    for (const Vehicle& v : _vehicles) inUse += v.inUse ? 1 : 0;
    const int segments = static_cast<int>(_network.Segments().size());
    // The start fills the ring in one go; after that a few tries a frame
    // keep it topped up.
    const bool startUp = !_startFilled;
    _startFilled = true;
    if (startUp) MakePool();
    for (int tries = startUp ? kStartTries : 16; inUse < _target && tries > 0; --tries) {
        const int segment = _random->Range(0, segments);
        const float along = _random->Value();
        const auto [from, to] = _network.Segments()[static_cast<size_t>(segment)];
        if (!_network.Usable(from) || !_network.Usable(to)) continue;
        // Not in a lane something stands in, nor in one that leads only there.
        if (_blocked[static_cast<size_t>(segment)] || _deadEnds[static_cast<size_t>(to)]) continue;
        // Never inside a crossing, nor where cars wait for one.
        const int crossing = _network.At(to).junction;
        if (crossing >= 0 &&
            (crossing == _network.At(from).junction ||
             Distance(_network.At(from).position, _network.At(to).position) * (1.0f - along) < kCarLength * 2.0f))
            continue;
        const Vector3 position = Lerp(_network.At(from).position, _network.At(to).position, along);
        const float distance = Distance(Flat(position), Flat(centre));
        // Always in the ring and out of view, the start too: nobody sees a
        // car appear, and none appears beside the player.
        if (distance < spawnRadius || distance > despawnRadius * 0.9f || InView(position, 3.0f)) continue;
        if (!SpotFree(position, Normalized(Flat(_network.At(to).position - _network.At(from).position)))) continue;
        Vehicle* chosen = nullptr;
        for (Vehicle& v : _vehicles)
            if (!v.inUse && v.object.IsAlive()) {
                chosen = &v;
                break;
            }
        const bool reused = chosen != nullptr && chosen->placed;
        if (!chosen || !Place(*chosen, segment, along)) continue;
        chosen->placed = true;
        ++inUse;
        ++_spawned;
        if (reused) ++_respawned;
    }
}

void TrafficSimulation::MakePool() {
    // Every car the pool may need is made at the start, and those the
    // start's fill does not place wait in it: making one later, in a settled
    // frame, would build a whole car's objects then.
    while (static_cast<int>(_vehicles.size()) < maxVehicles && !_templates.empty()) {
        const ObjectHandle& original =
            _templates[static_cast<size_t>(_random->Range(0, static_cast<int>(_templates.size())))];
        if (!original.IsAlive()) break;
        SceneObject& car = GetScene().Instantiate(*original, nullptr);
        Vehicle v;
        v.object = car.Handle();
        v.driver = car.GetHandle<TrafficVehicle>();
        v.body = car.GetHandle<Rigidbody>();
        v.lights = car.GetHandle<VehicleLights>();
        // The lamps start lit for half a second once the car is placed.
        if (VehicleLights* lights = v.lights.Get()) {
            lights->Initialise();
            lights->SetBrakeLights(true);
            lights->UpdateLights(static_cast<float>(GetTime().TimeSinceStart()));
            v.lampsWarming = kLampWarmUp;
        }
        car.SetActive(false);
        _vehicles.push_back(v);
    }
}

bool TrafficSimulation::SpotFree(const Vector3& position, const Vector3& lane) const {
    for (const Vehicle& v : _vehicles) {
        const SceneObject* o = v.object.Get();
        if (!v.inUse || !o) continue;
        const Vector3 p = o->GetTransform().Position();
        // A car coming up the lane behind the spot needs room to stop
        // behind the new one, which may start slowly.
        const Vector3 to = Flat(position - p);
        const Vector3 heading = Normalized(Flat(o->GetTransform().Forward()));
        const float ahead = glm::dot(to, heading);
        const float gap = ahead > 0.0f && Magnitude(to - heading * ahead) < 2.5f
                              ? kSpawnGap + v.speed * v.speed / (2.0f * braking * 0.6f)
                              : kSpawnGap;
        if (Distance(p, position) < gap) return false;
    }
    PhysicsScene* physics = PhysicsScene::Find(GetScene());
    if (!physics) return true;
    // The car's whole length and a little more: a parked car's end, a prop
    // or a person there keeps the spot.
    std::array<ColliderId, 4> found{};
    for (const float along : {-kCarLength * 0.5f, 0.0f, kCarLength * 0.5f})
        if (physics->World().OverlapSphereNonAlloc(position + lane * along + Vector3(0, 1.2f, 0), 1.5f, found,
                                                   probeMask, QueryTriggerInteraction::Ignore) > 0)
            return false;
    return true;
}

float TrafficSimulation::ClearDistance(const Vehicle& vehicle, const Vector3& position, const Vector3& forward,
                                       float reach) const {
    // Cars traffic drives are followed along the lanes: on this segment, and
    // on the ones the car will take next, as far as it can tell.
    float clear = reach;
    const auto& segments = _network.Segments();
    int segment = vehicle.segment;
    float before = -vehicle.along; // lane distance from the car to the segment's start
    for (int step = 0; step < 4 && segment >= 0 && before < clear; ++step) {
        for (const Vehicle& other : _vehicles)
            if (&other != &vehicle && other.inUse && other.segment == segment && other.object.IsAlive() &&
                (step > 0 || other.along > vehicle.along))
                clear = std::min(clear, std::max(0.0f, before + other.along - kCarLength));
        const auto [from, to] = segments[static_cast<size_t>(segment)];
        before += Distance(Flat(_network.At(from).position), Flat(_network.At(to).position));
        const TrafficWaypoint& end = _network.At(to);
        const int next = step == 0 ? vehicle.next : (end.next.size() == 1 ? end.next[0] : -1);
        segment = -1;
        for (size_t i = 0; next >= 0 && i < end.next.size(); ++i)
            if (end.next[i] == next) segment = end.segments[i];
    }
    // Anything else in the way: people, props, parked cars, cars taken out
    // of traffic, and cars traffic drives that are off the lanes followed
    // above (pushed aside, or turning through a crossing). Not the cars
    // waiting at the edge of a crossing this car holds: its way through
    // passes them by, and stopping for them would leave both waiting.
    const SceneObject* own = vehicle.object.Get();
    if (PhysicsScene* physics = PhysicsScene::Find(GetScene())) {
        // The rays look through the car's own body: its colliders are never
        // in the way, and casting against them was most of the rays' cost.
        const Rigidbody* body = vehicle.body.Get();
        const ColliderId ownBody[] = {body && IsPartOf(&body->Object(), own) ? body->InstanceId() : kNoId};
        // Three rays across the car's width: a sweep would allocate in the
        // physics every frame.
        std::array<RaycastHit, 8> hits{};
        const auto probe = [&](const Vector3& from, const Vector3& direction, float before) {
            const Vector3 side = Vector3(direction.z, 0.0f, -direction.x) * probeRadius;
            for (const Vector3& start : {from - side, from, from + side}) {
                const int count = physics->World().RaycastNonAlloc(start, direction, hits, clear - before, probeMask,
                                                                   QueryTriggerInteraction::Ignore, ownBody);
                for (int i = 0; i < count; ++i) {
                    const RaycastHit& hit = hits[static_cast<size_t>(i)];
                    const SceneObject* hitObject = physics->GetColliderObject(hit.collider);
                    if (IsPartOf(hitObject, own) || WaitsFor(hitObject, vehicle.holds)) continue;
                    clear = std::min(clear, before + hit.distance);
                }
            }
        };
        probe(position + forward * (kCarLength * 0.5f) + Vector3(0, 1.0f, 0), forward, 0.0f);
        // Also along the lane, when the car does not point along it (coming
        // out of a turn), and along the lane it turns into: what stands
        // just round a corner is out of the way the car points.
        if (vehicle.segment >= 0) {
            const auto [from, to] = segments[static_cast<size_t>(vehicle.segment)];
            const Vector3 a = _network.At(from).position, b = _network.At(to).position;
            if (const Vector3 lane = Normalized(Flat(b - a)); Angle(forward, lane) > 10.0f)
                probe(Lerp(a, b, ProjectOnSegment(Flat(a), Flat(b), Flat(position))) + lane * (kCarLength * 0.5f) +
                          Vector3(0, 1.0f, 0),
                      lane, 0.0f);
            const Vector3 into = vehicle.next >= 0 ? Flat(_network.At(vehicle.next).position - b) : Vector3(0.0f);
            const float before = std::max(0.0f, Distance(Flat(position), Flat(b)) - kCarLength * 0.5f);
            if (before < clear && SqrMagnitude(into) > 1e-4f && Angle(Flat(b - a), into) > 30.0f)
                probe(b + Vector3(0, 1.0f, 0), Normalized(into), before);
        }
    }
    return clear;
}

bool TrafficSimulation::WaitsFor(const SceneObject* object, int junction) const {
    if (junction < 0) return false;
    for (const Vehicle& v : _vehicles) {
        const TrafficVehicle* driver = v.driver.Get();
        if (v.inUse && v.waitsFor == junction && driver && driver->Enabled() && driver->IsDriven() &&
            IsPartOf(object, v.object.Get()))
            return true;
    }
    return false;
}

void TrafficSimulation::Drive(Vehicle& v, float dt) {
    SceneObject* object = v.object.Get();
    TrafficVehicle* driver = v.driver.Get();
    if (!object || !object->ActiveInHierarchy() || !driver || !driver->Enabled() || !driver->IsDriven()) return;
    if (v.segment < 0 || v.segment >= static_cast<int>(_network.Segments().size())) {
        v.segment = _network.NearestSegment(object->GetTransform().Position(), Flat(object->GetTransform().Forward()));
        if (v.segment < 0) return;
    }
    Transform& t = object->GetTransform();
    Rigidbody* body = v.body.Get();
    const bool dynamic = body && !body->IsKinematic() && body->InWorld();
    const Vector3 position = t.Position();
    Vector3 forward = Normalized(Flat(t.Forward()));

    auto [from, to] = _network.Segments()[static_cast<size_t>(v.segment)];
    Vector3 a = _network.At(from).position, b = _network.At(to).position;
    float length = Distance(Flat(a), Flat(b));
    float remaining = length * (1.0f - ProjectOnSegment(Flat(a), Flat(b), Flat(position)));
    if (v.next < 0 && remaining < 25.0f) v.next = ChooseNext(to);
    // A way on that something now stands in is changed for an open one,
    // while the car is still short of the crossing.
    if (v.next >= 0 && v.holds != _network.At(to).junction && !_deadEnds[static_cast<size_t>(to)] &&
        RunsIntoABlock(to, v.next))
        v.next = ChooseNext(to);
    // Into a crossing only with the right of way on it: a car waiting at
    // its edge stays on the lane that leads there.
    const int entering = _network.At(to).junction;
    if (remaining < 1.0f && v.next >= 0 &&
        (entering < 0 || entering == _network.At(from).junction || v.holds == entering)) {
        for (size_t i = 0; i < _network.Segments().size(); ++i)
            if (_network.Segments()[i] == std::make_pair(to, v.next)) v.segment = static_cast<int>(i);
        v.next = -1;
        std::tie(from, to) = _network.Segments()[static_cast<size_t>(v.segment)];
        a = _network.At(from).position;
        b = _network.At(to).position;
        length = Distance(Flat(a), Flat(b));
        remaining = length * (1.0f - ProjectOnSegment(Flat(a), Flat(b), Flat(position)));
        if (remaining < 25.0f) v.next = ChooseNext(to);
    }
    const Vector3 lane = Normalized(Flat(b - a));
    const float t01 = ProjectOnSegment(Flat(a), Flat(b), Flat(position));
    v.along = t01 * length;
    // Slow cars look less far ahead, so they cut no corners.
    const float ahead = Clamp(v.speed * 0.6f, 2.0f, lookAhead);
    Vector3 aim;
    if (remaining >= ahead || v.next < 0) {
        aim = Lerp(a, b, t01 + std::min(ahead, remaining) / std::max(length, 1e-3f));
    } else {
        const Vector3 c = _network.At(v.next).position;
        aim = b + Normalized(Flat(c - b)) * (ahead - remaining);
    }

    // How fast the lane lets the car go: the limit, slower into a turn or
    // before a dead end, slower behind whatever is ahead.
    float target = _network.SpeedLimit();
    if (v.next < 0) {
        target = std::min(target, SpeedFor(std::max(0.0f, remaining - 1.0f), braking * 0.5f));
    } else {
        const Vector3 c = _network.At(v.next).position;
        if (const float turn = Angle(lane, Flat(c - b)); turn > 30.0f) {
            const float through = turn > 120.0f ? kTurnRoundSpeed : kCornerSpeed;
            target = std::min(target, std::sqrt(through * through + 2.0f * braking * 0.5f * remaining));
        }
    }
    // The right of way at the next crossing, given back once out of it.
    const int junctionFrom = _network.At(from).junction, junctionTo = _network.At(to).junction;
    if (v.holds >= 0 && v.holds == junctionFrom && junctionTo != junctionFrom && length * t01 > kCarLength) Release(v);
    const float reach = std::max(kStopGap + v.speed * v.speed / (2.0f * braking * 0.6f) + 6.0f, kJunctionWait);
    const float clear = ClearDistance(v, position, forward, reach);
    // Only the first car before a crossing asks for it: one further back
    // holding it would wait behind a car that waits for it.
    const bool exitBlocked = v.holds != junctionTo && (v.next < 0 || clear < remaining - kCarLength * 0.5f ||
                                                       !RoomAt(v, ExitOf(v.next, junctionTo)));
    v.waitsFor = -1;
    if (junctionTo >= 0 && junctionTo != junctionFrom && remaining < kJunctionWait &&
        (exitBlocked || !HoldsOrTakes(v, junctionTo))) {
        target = std::min(target, SpeedFor(std::max(0.0f, remaining - 0.5f), braking * 0.6f));
        v.waitsFor = junctionTo;
    }
    target = std::min(target, SpeedFor(clear - kStopGap, braking * 0.6f));

    v.braking = target < v.speed - 0.05f || target < 0.5f;
    v.speed =
        target > v.speed ? std::min(target, v.speed + acceleration * dt) : std::max(target, v.speed - braking * dt);
    v.standing = v.speed < 0.3f ? v.standing + dt : 0.0f;

    const Vector3 toAim = Flat(aim - position);
    if (SqrMagnitude(toAim) > 1e-4f && v.speed > 0.01f) {
        const float turn = SignedAngle(forward, Normalized(toAim), VectorUp());
        const float step = Clamp(turn, -kTurnRate * dt, kTurnRate * dt);
        forward = Normalized(Rotate(AngleAxis(step, VectorUp()), forward));
    }
    const Quaternion rotation = LookRotation(forward);
    if (dynamic) {
        // Traffic holds the car at the lane's height: its wheel colliders
        // are off while traffic drives it.
        const float laneY = LerpUnclamped(a.y, b.y, t01);
        const float lift = Clamp((laneY - position.y) / dt, -5.0f, 5.0f);
        body->SetVelocity(forward * v.speed + Vector3(0, lift, 0));
        body->SetAngularVelocity(Vector3(0.0f));
        body->MoveRotation(rotation);
    } else {
        Vector3 next = position + forward * (v.speed * dt);
        next.y = LerpUnclamped(a.y, b.y, ProjectOnSegment(Flat(a), Flat(b), Flat(next)));
        if (body && body->InWorld()) {
            body->MovePosition(next);
            body->MoveRotation(rotation);
        } else {
            t.SetPositionAndRotation(next, rotation);
        }
    }
    if (v.lampsWarming > 0.0f) {
        v.lampsWarming -= dt;
    } else if (VehicleLights* lights = v.lights.Get()) {
        lights->SetBrakeLights(v.braking);
        lights->UpdateLights(static_cast<float>(GetTime().TimeSinceStart()));
    }
}

void TrafficSimulation::Update() {
    if (!_running) return;
    // A car destroyed by the game leaves the pool.
    std::erase_if(_vehicles, [](const Vehicle& v) { return !v.object.IsAlive(); });
    const SceneObject* reference = _reference.Get();
    const Vector3 centre = reference ? reference->GetTransform().Position() : Vector3(0.0f);
    int inUse = 0;
    for (const Vehicle& v : _vehicles) inUse += v.inUse ? 1 : 0;
    // Surplus, far and jammed cars go back to the pool where nobody sees
    // them, the farthest first; the pool places them again elsewhere.
    for (;;) {
        Vehicle* farthest = nullptr;
        float farthestDistance = -1.0f;
        for (Vehicle& v : _vehicles) {
            const TrafficVehicle* driver = v.driver.Get();
            if (!v.inUse || !driver || !driver->Enabled() || !driver->IsDriven()) continue;
            const Vector3 p = v.object->GetTransform().Position();
            const float distance = Distance(Flat(p), Flat(centre));
            const bool jammed = v.standing > kJammedFor;
            if ((inUse > _target || distance > despawnRadius || jammed) && distance > farthestDistance &&
                !InView(p, 3.0f)) {
                farthest = &v;
                farthestDistance = distance;
            }
        }
        if (!farthest) break;
        Park(*farthest);
        --inUse;
    }
    Survey();
    Spawn();
    const float dt = GetTime().DeltaTime();
    if (dt <= 0.0f) return;
    for (Junction& j : _junctions)
        if (j.holder.IsSet()) j.heldFor += dt;
    for (Vehicle& v : _vehicles)
        if (v.inUse) Drive(v, dt);
}

TrafficStats TrafficSimulation::Stats() const {
    TrafficStats s;
    s.startedAt = _startedAt;
    s.spawned = _spawned;
    s.respawned = _respawned;
    float speeds = 0;
    for (const Vehicle& v : _vehicles) {
        if (!v.inUse || !v.object.IsAlive()) continue;
        ++s.active;
        const TrafficVehicle* driver = v.driver.Get();
        const bool driven = driver && driver->Enabled() && driver->IsDriven();
        if (const Rigidbody* body = v.body.Get(); body && body->IsKinematic()) ++s.culled;
        if (!driven) {
            ++s.stopped;
            continue;
        }
        ++s.driven;
        if (v.standing >= kStuckAfter) ++s.stuck;
        if (v.speed > 1.0f) {
            ++s.moving;
            speeds += v.speed;
        }
    }
    s.meanSpeed = s.moving ? speeds / static_cast<float>(s.moving) : 0.0f;
    return s;
}

std::string TrafficSimulation::SummaryLine() const {
    if (!_running) return "Traffic: not started";
    const TrafficStats s = Stats();
    char line[256];
    std::snprintf(line, sizeof line,
                  "Traffic: started at %.1f s, %d of %d active, %d moving (mean %.0f km/h), %d stuck, %d respawned "
                  "around the camera, %d culled, %d taken over",
                  s.startedAt, s.active, _target, s.moving, static_cast<double>(s.meanSpeed * 3.6f), s.stuck,
                  s.respawned, s.culled, s.stopped);
    return line;
}

} // namespace Host
