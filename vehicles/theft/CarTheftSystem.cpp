/*
 * Carries a player from standing beside a car to driving it and out again. Pushing towards a car
 * builds up an intention; when its time has run out a break-in starts and takes the car out of
 * traffic, and when that has run its own time a draw, skipped for an open and empty car, decides
 * between entering and a failure that blocks the car. Leaving is asked for by an event. The stage
 * is held in components, and the filters keep the stages apart: a player seated, breaking in or
 * blocked is not considered for a new car.
 */
#include "vehicles/theft/CarTheftSystem.h"

#include "characters/guns/GunComps.h"
#include "characters/input/InputComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/analytics/AnalyticsComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/bridge/MonoLink.h"
#include "core/config/GameConfig.h"
#include "core/config/SceneConfig.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/data/PlayerService.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/physics/PhysicsInteractionComps.h"
#include "core/spawn/PrefabFactory.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/car/TrafficHandover.h"
#include "vehicles/skidmarks/Skidmarks.h"
#include "vehicles/skidmarks/WheelSkid.h"
#include "vehicles/theft/CarTheftComps.h"

#include <cmath>
#include <string>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

Host::Vector3 Flat(const Host::Vector3& v) { return {v.x, 0.0f, v.z}; }

// The collider's closest point to `position`; false when the position is
// inside it.
bool ClosestPoint(const Host::Collider* collider, const Host::Vector3& position, Host::Vector3& point) {
    if (!collider) return false;
    point = collider->ClosestPoint(position);
    const Host::Vector3 d = point - position;
    return glm::dot(d, d) >= 1e-10f;
}

} // namespace

float CarTheftSystem::FlatAngle(const Host::Vector3& a, const Host::Vector3& b) {
    const Host::Vector3 fa = Flat(a), fb = Flat(b);
    const float lengths = glm::length(fa) * glm::length(fb);
    if (lengths < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, for which acos returns NaN; NaN > limit is
    // false, so the cone tests would let it through.
    const float c = std::clamp(glm::dot(fa, fb) / lengths, -1.0f, 1.0f);
    return glm::degrees(std::acos(c));
}

float CarTheftSystem::FlatDistance(const Host::Vector3& a, const Host::Vector3& b) { return glm::length(Flat(a - b)); }

// A tilt above 45 degrees rules out both sides, whatever the walls; 45 itself still counts as
// upright. Otherwise left goes first, then right, then up. wallRight matters only when wallLeft is
// set, which is why Leave casts the right ray only then.
CarTheftSystem::ExitSide CarTheftSystem::ChooseExitSide(bool wallLeft, bool wallRight, float tiltDegrees) {
    if (tiltDegrees > 45.0f) return ExitSide::Up;
    if (!wallLeft) return ExitSide::Left;
    return wallRight ? ExitSide::Up : ExitSide::Right;
}

void CarTheftSystem::Init(Host::Ecs::Systems& systems) {
    _world = &systems.GetWorld();
    _thieves = &systems.GetFilter<Inc<PlayerComp, CarTheftProcessComp, GameObjectComp>>();
    _players =
        &systems.GetFilter<Inc<PlayerComp, InputComp, GameObjectComp>,
                           Exc<DeadComp, BlockCarTheft, SleepComp, InCarComp, CarTheftProcessComp, GunDelayComp>>();
    _cars = &systems.GetFilter<Inc<CarComp, ColliderComp, GameObjectComp>, Exc<DeadComp, BlockedCarComp>>();
    _aiming = &systems.GetFilter<Inc<PlayerComp, CarTheftIntention, GameObjectComp>>();
    _seated = &systems.GetFilter<Inc<PlayerComp, InCarComp, GameObjectComp>>();
    _blockedPlayers = &systems.GetFilter<Inc<BlockCarTheft>>();
    _blockedCars = &systems.GetFilter<Inc<BlockedCarComp>>();
    // Services may be missing. Config and traffic have fallbacks, so they are used without a test;
    // the others stay null and are checked where they are used. Without a player service the shown
    // level is 1, the success chance 0 and the time factor 1.
    _config = systems.TryGet<GameConfig>();
    if (!_config) _config = &DefaultGameConfig();
    _scene = systems.TryGet<SceneConfig>();
    _playerService = systems.TryGet<PlayerService>();
    _bus = systems.TryGet<EventBus>();
    _random = systems.TryGet<Host::IRandom>();
    _resources = systems.TryGet<Host::Resources>();
    _time = systems.TryGet<Host::Time>();
    _traffic = systems.TryGet<Host::TrafficControl>();
    if (!_traffic) _traffic = &_stillTraffic;
}

void CarTheftSystem::Run(Host::Ecs::Systems&) {
    _dt = _time ? static_cast<float>(_time->DeltaTime()) : 0.0f;
    // Progress runs before intention, so a break-in started in this run loses its first time slice
    // in the next one. The block timers run last and already take this run's step off a block set
    // by a failed break-in or by leaving.
    TheftProgress();
    CarDetection();
    TheftIntention();
    Leaving();
    BlockTimers();
}

Host::SceneObject* CarTheftSystem::ObjectOf(Entity entity) const {
    auto& objects = _world->GetPool<GameObjectComp>();
    return objects.Has(entity) ? objects.Get(entity).GameObject.Get() : nullptr;
}

int CarTheftSystem::PlayerLevel() const { return _playerService ? _playerService->ShownLevel() : 1; }

void CarTheftSystem::StopAndOpen(Entity car, bool markOpen) {
    CarComp& comp = _world->GetPool<CarComp>().Get(car);
    // StartBreakIn passes false, so a car that is merely being worked on does not become open, and
    // a failed draw can still tell a closed car from an open one.
    if (markOpen) comp.open = true;
    TakeFromTraffic(comp, *_traffic);
}

void CarTheftSystem::BackToTraffic(Entity car) { GiveBackToTraffic(_world->GetPool<CarComp>().Get(car), *_traffic); }

void CarTheftSystem::Panic(const Host::Vector3& position) {
    PanicCommandComp& panic = _world->GetPool<PanicCommandComp>().Add(_world->NewEntity());
    panic.Position = position;
    panic.Radius = _config->playerConfig.actRadius;
}

// ---- theft progress ----

void CarTheftSystem::EndBreakIn(Entity player) {
    // The exits in TheftProgress all pass through here. The progress entity is reached by its
    // packed form, which does not unpack once that entity is gone, and the DestroyComp test keeps
    // it from being marked twice. After the Del, a caller's reference to the process is dead as
    // well.
    const CarTheftProcessComp& process = _world->GetPool<CarTheftProcessComp>().Get(player);
    Entity progress = 0;
    auto& destroys = _world->GetPool<DestroyComp>();
    if (_world->Unpack(process.PackedProgressId, progress) && !destroys.Has(progress)) destroys.Add(progress);
    _world->GetPool<CarTheftProcessComp>().Del(player);
}

void CarTheftSystem::TheftProgress() {
    auto& processes = _world->GetPool<CarTheftProcessComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& colliders = _world->GetPool<ColliderComp>();
    auto& dropped = _world->GetPool<DroppedCarComp>();
    for (Entity player : *_thieves) {
        CarTheftProcessComp& process = processes.Get(player);
        Host::SceneObject* body = ObjectOf(player);
        Entity car = 0;
        Host::SceneObject* carObject = nullptr;
        if (_world->Unpack(process.PackedCarEntity, car) && cars.Has(car)) carObject = ObjectOf(car);
        // A car that is gone or put away cannot be entered.
        if (!body || !carObject || !carObject->ActiveInHierarchy()) {
            EndBreakIn(player);
            continue;
        }
        const Host::Vector3 at = body->GetTransform().Position();
        const Host::Collider* collider = colliders.Has(car) ? colliders.Get(car).Collider.Get() : nullptr;
        const Host::Vector3 point =
            collider ? collider->ClosestPointOnBounds(at) : carObject->GetTransform().Position();
        // Stepping too far off, turning away or a GunDelayComp gives the break-in up, and a car
        // taken from traffic goes back to it. The traffic flag is read first, since EndBreakIn
        // deletes the component it is in.
        if (FlatDistance(point, at) > _config->carTheftResetDistance ||
            FlatAngle(body->GetTransform().Forward(), point - at) > _config->playerConfig.keepConeAngle ||
            _world->GetPool<GunDelayComp>().Has(player)) {
            if (process.IsTrafficCar) BackToTraffic(car);
            EndBreakIn(player);
            continue;
        }
        if (_world->GetPool<SleepComp>().Has(player)) {
            // The car stays out of traffic where it stands.
            const bool traffic = process.IsTrafficCar;
            EndBreakIn(player);
            if (traffic && !dropped.Has(car)) dropped.Add(car);
            continue;
        }
        // Once set, Blocked stays set: the time still runs to its end, and then the break-in ends
        // without a draw.
        if (_world->GetPool<DeadComp>().Has(car)) process.Blocked = true;
        process.Time -= _dt;
        if (process.Time > 0) continue;
        // Copied out because EndBreakIn deletes the component that `process` refers to.
        const bool blocked = process.Blocked;
        const bool traffic = process.IsTrafficCar;
        EndBreakIn(player);
        if (blocked) {
            if (traffic && !dropped.Has(car)) dropped.Add(car);
            continue;
        }
        Roll(player, car, traffic);
    }
}

void CarTheftSystem::Roll(Entity player, Entity car, bool trafficCar) {
    CarComp& comp = _world->GetPool<CarComp>().Get(car);
    // An open and empty car, such as one the player has left, is entered without a draw.
    if (!(comp.open && comp.empty)) {
        const float probability =
            _playerService
                ? _config->playerConfig.LevelDataAt(_playerService->PlayerSaveData.Data().level).carTheftProbability
                : 0.0f;
        // With a chance of 0.7, draws up to and including 0.7 succeed and 0.71 fails. Without a
        // random source the draw is 1, which only a chance of 1 or more lets through.
        const float draw = _random ? _random->Value() : 1.0f;
        if (draw > probability) {
            // A failure blocks the car whatever its kind; the rest depends on the car. A closed
            // one causes panic and a theft event, an open police unit also loses its crew, and
            // another open car gets an AI unless it has one. An open car here is one not marked
            // empty.
            _world->GetPool<BlockedCarComp>().Add(car).Time = _config->carTheftFailBlockTime;
            Host::SceneObject* body = ObjectOf(player);
            const Host::Vector3 at = body ? body->GetTransform().Position() : Host::Vector3(0.0f);
            auto& dropped = _world->GetPool<DroppedCarComp>();
            if (!comp.open) {
                Panic(at);
                if (_bus) _bus->NewEventSingleton<CarStealEvent>().CarEntity = _world->PackEntity(car);
                // A traffic car stopped for good must not wait for traffic.
                if (trafficCar && !dropped.Has(car)) dropped.Add(car);
            } else if (_world->GetPool<PoliceUnitComp>().Has(car)) {
                StopAndOpen(car, true);
                Panic(at);
                if (_bus) {
                    CarStealEvent& steal = _bus->NewEventSingleton<CarStealEvent>();
                    steal.CarEntity = _world->PackEntity(car);
                    steal.WasPoliceUnit = true;
                }
                auto& passengers = _world->GetPool<SpawnPassengersComp>();
                if (!passengers.Has(car)) passengers.Add(car);
                // The crew is out: nobody drives this car after the player.
                if (!dropped.Has(car)) dropped.Add(car);
            } else if (!_world->GetPool<AiCarComp>().Has(car)) {
                AiCarComp& ai = _world->GetPool<AiCarComp>().Add(car);
                // Chase() replaces the whole component, so the forced target has to be set after
                // it. The target is a point 100 units straight ahead of the car.
                ai = AiCarComp::Chase();
                ai.HasForcedTargetPosition = true;
                if (Host::SceneObject* carObject = ObjectOf(car))
                    ai.ForcedTargetPosition =
                        carObject->GetTransform().Position() + carObject->GetTransform().Forward() * 100.0f;
            }
            return;
        }
    }
    Enter(player, car);
}

void CarTheftSystem::Enter(Entity player, Entity car) {
    CarComp& comp = _world->GetPool<CarComp>().Get(car);
    // Read before the DroppedCarComp is deleted below: a car with that mark, which Leave sets, or
    // with KeepLoadedComp raises no theft event when it is entered.
    const bool newSteal = !_world->GetPool<DroppedCarComp>().Has(car) && !_world->GetPool<KeepLoadedComp>().Has(car);
    StopAndOpen(car, true);
    // The AI gives the car up to the player.
    _world->GetPool<AiCarComp>().Del(car);
    Host::SceneObject* control = comp.wheelsControl.Get();
    auto* marks = _scene ? dynamic_cast<Skidmarks*>(_scene->skidmarks.Get()) : nullptr;
    // WheelSkid adds nothing while its controller is empty, so the wheels get the shared marks
    // here, before the player drives.
    if (control && marks)
        for (WheelSkid* skid : control->GetBehavioursInChildren<WheelSkid>(true))
            skid->skidmarksController = HandleOf(*marks);
    _world->GetPool<DroppedCarComp>().Del(car);
    if (comp.hasFlashLight)
        if (Host::SceneObject* bar = comp.flashLight.Get()) bar->SetActive(true);
    for (const Host::ObjectHandle& exhaust : comp.exhausts)
        if (Host::SceneObject* e = exhaust.Get()) e->SetActive(true);
    PlayerCar* drive = comp.car.Get();
    if (drive) drive->SetHighlight(true);
    if (Host::SceneObject* speed = comp.speedVfx.Get()) speed->SetActive(true);
    if (drive) drive->IsPlayerCar = true;
    Host::SceneObject* carObject = ObjectOf(car);
    if (Host::SceneObject* body = ObjectOf(player); body && carObject) {
        // Sitting at the car's origin with no rotation of his own, the player moves and tilts with
        // the car; Leave relies on this when it measures the tilt from his transform.
        body->SetParent(carObject, false);
        body->GetTransform().SetLocalPosition(Host::Vector3(0.0f));
        body->GetTransform().SetLocalRotation(Host::IdentityQuaternion());
    }
    auto& playerCars = _world->GetPool<PlayerCarComp>();
    if (!playerCars.Has(car)) playerCars.Add(car);
    InCarComp& seat = _world->GetPool<InCarComp>().Add(player);
    seat.CarEntity = car;
    seat.PackedCarEntity = _world->PackEntity(car);
    auto& fractions = _world->GetPool<FractionComp>();
    if (fractions.Has(car)) fractions.Get(car).fraction = Fraction::Player;
    auto& passengers = _world->GetPool<SpawnPassengersComp>();
    // A request already waiting is reused. Its two flags make SpawnNpcSystem add AddPanicComp and
    // a ragdoll to each person put out, provided the car's passengers have not been put out
    // before.
    SpawnPassengersComp& out = passengers.Has(car) ? passengers.Get(car) : passengers.Add(car);
    out.AddPanic = true;
    out.AddRagDoll = true;
    const bool wasPolice = _world->GetPool<PoliceUnitComp>().Has(car);
    _world->GetPool<PoliceUnitComp>().Del(car);
    if (_bus) {
        if (newSteal) {
            CarStealEvent& steal = _bus->NewEventSingleton<CarStealEvent>();
            steal.CarEntity = _world->PackEntity(car);
            steal.WasPoliceUnit = wasPolice;
        }
        _bus->NewEventSingleton<InCarEvent>().CarEntityId = car;
    }
    auto& analytics = _world->GetPool<TheftAnalyticsComp>();
    if (!analytics.Has(car)) analytics.Add(car);
}

// ---- car detection and intention ----

void CarTheftSystem::CarDetection() {
    auto& inputs = _world->GetPool<InputComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& colliders = _world->GetPool<ColliderComp>();
    auto& intentions = _world->GetPool<CarTheftIntention>();
    const PlayerConfig& player = _config->playerConfig;
    for (Entity p : *_players) {
        Host::SceneObject* body = ObjectOf(p);
        if (!body) continue;
        const Host::Vector3 at = body->GetTransform().Position();
        const Host::Vector3 forward = body->GetTransform().Forward();
        const bool pushing = glm::length(inputs.Get(p).Vector) >= InputIntentThresh;
        for (Entity car : *_cars) {
            Host::SceneObject* carObject = ObjectOf(car);
            if (!carObject || !carObject->ActiveInHierarchy()) continue;
            if (FlatDistance(carObject->GetTransform().Position(), at) > CarSearchRadius) continue;
            Host::Vector3 point;
            // False also for a player inside the collider: there is no direction to the car, so
            // the angle could not be judged.
            if (!ClosestPoint(colliders.Get(car).Collider.Get(), at, point)) continue;
            if (FlatDistance(point, at) > player.visConeDistance) continue;
            // Being out of the cone or not pushing refills the time instead of dropping the
            // intention, so the push has to be unbroken. TheftIntention drops it when the player
            // gets too far away.
            if (FlatAngle(forward, point - at) > player.visConeAngle || !pushing) {
                // Only the aimed car's own failure holds its intention back.
                if (intentions.Has(p)) {
                    CarTheftIntention& intention = intentions.Get(p);
                    Entity aimed = 0;
                    if (_world->Unpack(intention.CarEntity, aimed) && aimed == car)
                        intention.Time = player.actIntentionTime;
                }
                continue;
            }
            const CarComp& comp = cars.Get(car);
            if (PlayerLevel() < comp.requiredLevel) {
                // Once per car and level, not every frame.
                if (_levelLogged.insert({car, PlayerLevel()}).second)
                    Host::Log::Info("player level " + std::to_string(PlayerLevel()) + " is less than required " +
                                    std::to_string(comp.requiredLevel));
                continue;
            }
            // With an intention time of 0.25 and steps of 0.125, the first run sets 0.25, the
            // second leaves 0.125 and the third 0, and TheftIntention starts the break-in in that
            // same run.
            if (!intentions.Has(p)) {
                CarTheftIntention& intention = intentions.Add(p);
                intention.Time = player.actIntentionTime;
                intention.CarEntity = _world->PackEntity(car);
            } else {
                CarTheftIntention& intention = intentions.Get(p);
                Entity aimed = 0;
                if (_world->Unpack(intention.CarEntity, aimed) && aimed != car) {
                    intention.Time = player.actIntentionTime;
                    intention.CarEntity = _world->PackEntity(car);
                }
                intention.Time -= _dt;
            }
            // The first car in filter order that passes the tests is taken, not the nearest, and
            // the break keeps the time from running down twice in one run when two cars are in
            // reach.
            break;
        }
    }
}

void CarTheftSystem::StartBreakIn(Entity player, Entity car) {
    CarComp& comp = _world->GetPool<CarComp>().Get(car);
    if (Host::Rigidbody* body = comp.rigidbody.Get(); body && body->IsKinematic()) body->SetKinematic(false);
    Host::SceneObject* carObject = ObjectOf(car);
    // The progress entity belongs to the break-in: it copies the car's position and is marked for
    // destruction in EndBreakIn. The prefab is asked for through a second entity, whose request
    // names this one.
    const Entity progress = _world->NewEntity();
    _world->GetPool<SleepComp>().Add(progress).Time = 0;
    CopyTransformComp& copy = _world->GetPool<CopyTransformComp>().Add(progress);
    if (carObject) copy.Transform = carObject->Handle();
    copy.CopyPosition = true;
    if (_resources && _config->carTheftProgressPrefab.IsSet()) {
        SpawnPrefabComp& spawn = _world->GetPool<SpawnPrefabComp>().Add(_world->NewEntity());
        spawn.Prefab = _resources->LoadTemplate(_config->carTheftProgressPrefab.path);
        spawn.Position = carObject ? carObject->GetTransform().Position() : Host::Vector3(0.0f);
        spawn.Entity = progress;
        spawn.ReuseEntity = true;
    }
    CarTheftProcessComp& process = _world->GetPool<CarTheftProcessComp>().Add(player);
    process.CarEntity = car;
    process.PackedCarEntity = _world->PackEntity(car);
    const float speed =
        _playerService
            ? _config->playerConfig.LevelDataAt(_playerService->PlayerSaveData.Data().level).carTheftSpeedMult
            : 1.0f;
    // The factor multiplies time, so a smaller one is faster: a theft time of 4 with a factor of
    // 0.5 takes 2. MaxTime keeps the full length while Time counts down.
    process.MaxTime = process.Time = comp.theftTime * speed;
    // The car can have been blocked or have died since it was aimed at; the break-in then runs its
    // time but leads to no draw.
    process.Blocked = _world->GetPool<BlockedCarComp>().Has(car) || _world->GetPool<DeadComp>().Has(car);
    process.ProgressId = progress;
    process.PackedProgressId = _world->PackEntity(progress);
    process.HideButtons = comp.showTheftSpeedup ? (comp.empty && comp.open) : true;
    // A car the chase took over, or one its crew left, is not the traffic's to take back.
    process.IsTrafficCar = DrivenByTraffic(comp);
    // Last, because DrivenByTraffic above has to see the car before it is taken from traffic. The
    // car stays as open or closed as it was.
    StopAndOpen(car, false);
}

void CarTheftSystem::TheftIntention() {
    auto& intentions = _world->GetPool<CarTheftIntention>();
    auto& colliders = _world->GetPool<ColliderComp>();
    auto& cars = _world->GetPool<CarComp>();
    for (Entity player : *_aiming) {
        CarTheftIntention& intention = intentions.Get(player);
        Entity car = 0;
        if (!_world->Unpack(intention.CarEntity, car) || !cars.Has(car)) {
            intentions.Del(player);
            continue;
        }
        if (intention.Time > 0) {
            Host::SceneObject* body = ObjectOf(player);
            Host::Vector3 point;
            if (body && colliders.Has(car) &&
                ClosestPoint(colliders.Get(car).Collider.Get(), body->GetTransform().Position(), point) &&
                FlatDistance(point, body->GetTransform().Position()) > _config->playerConfig.visConeDistance)
                intentions.Del(player);
            continue;
        }
        StartBreakIn(player, car);
        intentions.Del(player);
    }
}

// ---- leaving ----

void CarTheftSystem::Leaving() {
    if (!_bus || !_bus->HasEventSingleton<LeaveCarEvent>()) return;
    for (Entity player : *_seated) Leave(player);
    // Removed even when nobody was seated, so the event does not linger and throw out the next
    // driver.
    _bus->DestroyEventSingleton<LeaveCarEvent>();
}

void CarTheftSystem::Leave(Entity player) {
    Host::SceneObject* body = ObjectOf(player);
    Entity car = 0;
    // The car may be gone while the player still sits in it. `comp` is then null, and the steps
    // for the player run without the ones for the car.
    const bool hasCar = _world->Unpack(_world->GetPool<InCarComp>().Get(player).PackedCarEntity, car) &&
                        _world->GetPool<CarComp>().Has(car);
    CarComp* comp = hasCar ? &_world->GetPool<CarComp>().Get(car) : nullptr;
    Host::SceneObject* carObject = hasCar ? ObjectOf(car) : nullptr;
    if (comp) {
        if (Host::SceneObject* speed = comp->speedVfx.Get()) speed->SetActive(false);
        comp->empty = true;
        if (PlayerCar* drive = comp->car.Get()) {
            drive->IsPlayerCar = false;
            drive->SetEnabled(false);
            drive->StopCar();
            drive->SetHighlight(false);
        }
        if (comp->hasFlashLight)
            if (Host::SceneObject* bar = comp->flashLight.Get()) bar->SetActive(false);
        auto& dropped = _world->GetPool<DroppedCarComp>();
        if (!dropped.Has(car)) dropped.Add(car);
    }
    _world->GetPool<InCarComp>().Del(player);
    if (!body) return;
    Host::SceneObject* factory = nullptr;
    if (_scene)
        if (PrefabFactory* f = _scene->prefabFactory.Get()) factory = &f->Object();
    body->SetParent(factory, true);

    Host::Transform& t = body->GetTransform();
    ExitSide side = ExitSide::Left;
    if (carObject) {
        const Host::Transform& ct = carObject->GetTransform();
        bool wallLeft = false, wallRight = false;
        if (Host::PhysicsScene* physics = Host::PhysicsScene::Find(carObject->GetScene())) {
            if (!_maskBuilt) {
                _leaveLayerMask = physics->World().Layers().GetMask({"Buildings", "Destructibles"});
                _maskBuilt = true;
            }
            Host::RaycastHit hit;
            Host::Vector3 left = -ct.Right();
            // Levelled, so the ray of a leaning car does not run into the ground or over a wall.
            // On a car lying on its side nothing horizontal is left, and a zero vector must not be
            // normalised.
            left.y = 0;
            if (glm::length(left) > 1e-6f) left = glm::normalize(left);
            // The ray is as long as the step out below, 2 units: a wall farther off than that does
            // not matter.
            wallLeft = physics->World().Raycast(ct.Position() + Host::Vector3(0, CarVerticalOffset, 0), left, hit, 2.0f,
                                                _leaveLayerMask);
            if (wallLeft) wallRight = physics->World().Raycast(ct.Position(), ct.Right(), hit, 2.0f, _leaveLayerMask);
        }
        // Must be measured before the next step sets pitch and roll to 0. Upright gives a dot
        // product of 1 and 0 degrees, lying on the side 0 and 90 degrees, on the roof -1 and 180.
        const float tilt =
            glm::degrees(std::acos(std::clamp(glm::dot(Host::Vector3(0, 1, 0), glm::normalize(t.Up())), -1.0f, 1.0f)));
        side = ChooseExitSide(wallLeft, wallRight, tilt);
    }
    // Only the heading stays, so the step along his own axes is level or straight up.
    t.SetLocalEulerAngles(Host::Vector3(0.0f, t.LocalEulerAngles().y, 0.0f));
    const Host::Vector3 offset = side == ExitSide::Left    ? Host::Vector3(-1, 0, 0)
                                 : side == ExitSide::Right ? Host::Vector3(1, 0, 0)
                                                           : Host::Vector3(0, 1, 0);
    t.Translate(offset * 2.0f, Host::Space::Self);

    if (_bus) _bus->NewEventSingleton<OutCarEvent>().CarEntityId = hasCar ? car : 0;
    // Leaving again restarts the block. It keeps the player, who still stands next to the car, out
    // of CarDetection.
    auto& blocks = _world->GetPool<BlockCarTheft>();
    (blocks.Has(player) ? blocks.Get(player) : blocks.Add(player)).Time = _config->carTheftBlockTime;
    if (!comp) return;
    _world->GetPool<PlayerCarComp>().Del(car);
    if (_playerService) {
        auto& healths = _world->GetPool<HealthComp>();
        // A car without health of its own is saved with a default record.
        const HealthComp health = healths.Has(car) ? healths.Get(car) : HealthComp{};
        // A car without HealthComp counts as alive. A dead one, or one without an object, clears
        // the saved car, so no wreck is kept.
        const bool alive = !healths.Has(car) || health.health > 0;
        auto& saved = _playerService->PlayerSaveData;
        if (alive && carObject) {
            CarSaveData record;
            record.position = carObject->GetTransform().Position();
            record.rotation = carObject->GetTransform().Rotation();
            record.health = health;
            record.prefabIndex = comp->prefabIndex;
            saved.Data().lastCar = record;
        } else {
            saved.Data().lastCar.reset();
        }
        saved.SaveData();
        _playerService->LastCars.push_back(car);
        while (_playerService->LastCars.size() > 1) _playerService->LastCars.pop_front();
    }
    auto& fractions = _world->GetPool<FractionComp>();
    if (fractions.Has(car)) fractions.Get(car).fraction = Fraction::Undefined;
}

// Removing the component is what lifts the block: the filters of Init leave out players with
// BlockCarTheft and cars with BlockedCarComp, so CarDetection can consider them again from the
// next run on.
void CarTheftSystem::BlockTimers() {
    auto& players = _world->GetPool<BlockCarTheft>();
    for (Entity e : *_blockedPlayers) {
        players.Get(e).Time -= _dt;
        if (players.Get(e).Time <= 0) players.Del(e);
    }
    auto& cars = _world->GetPool<BlockedCarComp>();
    for (Entity e : *_blockedCars) {
        cars.Get(e).Time -= _dt;
        if (cars.Get(e).Time <= 0) cars.Del(e);
    }
}

} // namespace Kestrine
