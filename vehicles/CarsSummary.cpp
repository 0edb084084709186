/*
 * Records what the player does with cars during a run and turns it into one summary line. A single
 * shared record is filled by two engine stages: the simulate stage counts collisions of the
 * player's car, and the render stage reads seats, break-ins, health and wrecks from the ECS world
 * and then clears the per-frame sets. The collision stage relies on the car and seat noted by the
 * last render stage, so a new car's hits count only after that stage has seen the player in it.
 */
#include "vehicles/CarsSummary.h"

#include "characters/shared/CharacterComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/data/ApplyDestructionComp.h"
#include "core/data/DestructibleComp.h"
#include "core/data/HealthComp.h"
#include "core/data/PlayerComp.h"
#include "core/data/PlayerService.h"
#include "core/physics/EcsPhysicsExtensions.h"
#include "core/physics/PhysicsEventComps.h"
#include "core/runner/ServiceLocator.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/scene/Engine.h"
#include "host/scene/SceneObject.h"
#include "vehicles/car/PlayerCar.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Kestrine {

namespace {

using Key = std::pair<int32_t, int32_t>; // entity and generation

struct CarsRecord {
    struct Theft {
        std::string car;
        // False only when the car was both open and empty during the break-in.
        bool rolled = false;
    };
    std::vector<Theft> thefts;
    // The break-in under way; it becomes a theft when the player is next seen in a car of the same
    // name.
    bool breakingIn = false, breakInRolls = false;
    std::string breakInCar;
    Key car{-1, 0}; // the car the player sits in, or sat in last
    bool seated = false;
    Host::Vector3 lastPos{0.0f};
    double driven = 0;
    float topSpeed = 0;
    std::set<std::pair<Key, Key>> pairs; // collision pairs of this frame
    // Event entities already handled, as the collision stage can meet the same event after several
    // physics steps of one frame.
    std::set<Key> frameEvents;
    int collisions = 0;
    // Both are -1 until a health is read. The first keeps the value of the first car sat in, while
    // the second follows the current car.
    float healthFirst = -1, healthNow = -1;
    std::map<Key, float> otherCars; // health of every other car when first seen
    std::set<Key> damagedCars, knockedDown, propsHit;
    bool burntOut = false, destroyed = false;
    bool outAfterWreck = false;
    bool lastCarSaved = false; // the player's saved record holds a last car
    Host::Vector3 outAt{0.0f};
};

// Returns null when no world is registered or it is no longer alive; the stages then do nothing.
Host::Ecs::World* LiveWorld() {
    Host::Ecs::World* world = nullptr;
    if (!ServiceLocator::TryGet(world) || !world || !world->IsAlive()) return nullptr;
    return world;
}

// Gives the first player entity, or -1 when there is none.
Host::Ecs::Entity PlayerOf(Host::Ecs::World& world) {
    const auto& players = world.GetPool<PlayerComp>().GetEntities();
    return players.empty() ? -1 : players.front();
}

// After each physics step: the collisions of the player's car, each pair once a frame.
void ObserveCollisions(CarsRecord& record) {
    Host::Ecs::World* world = LiveWorld();
    if (!world || !record.seated) return;
    auto& events = world->GetPool<OnCollisionEnterEvent>();
    for (Host::Ecs::Entity e : events.GetEntities()) {
        // The generation is part of the key because an entity number can be reused after its
        // entity is deleted.
        const Key eventKey{e, world->GetEntityGen(e)};
        if (!record.frameEvents.insert(eventKey).second) continue;
        const OnCollisionEnterEvent& event = events.Get(e);
        if (!EcsPhysicsExtensions::IsValid(event)) continue;
        const Host::Ecs::Entity a = event.SenderMonoEntity.Get()->Entity();
        const Host::Ecs::Entity b = event.ColliderMonoEntity.Get()->Entity();
        const Key ka{a, world->GetEntityGen(a)}, kb{b, world->GetEntityGen(b)};
        if (ka != record.car && kb != record.car) continue;
        // Either side may report the hit, so the pair is put in a fixed order: entities 5 and 9
        // make the same entry whether 5 or 9 is the sender.
        const auto pair = ka < kb ? std::make_pair(ka, kb) : std::make_pair(kb, ka);
        if (record.pairs.insert(pair).second) ++record.collisions;
    }
}

// Compares the world with the record of the previous frame. The seat changes must be worked out
// before the seated flag is overwritten, and the per-frame sets are emptied last.
void Observe(CarsRecord& record) {
    Host::Ecs::World* world = LiveWorld();
    if (!world) return;
    auto key = [&](Host::Ecs::Entity e) { return Key{e, world->GetEntityGen(e)}; };
    auto& objects = world->GetPool<GameObjectComp>();
    auto& cars = world->GetPool<CarComp>();
    auto& healths = world->GetPool<HealthComp>();
    auto nameOf = [&](Host::Ecs::Entity e) {
        const Host::SceneObject* object = objects.Has(e) ? objects.Get(e).GameObject.Get() : nullptr;
        return object ? object->Name() : std::string("car");
    };
    const Host::Ecs::Entity player = PlayerOf(*world);
    if (player < 0) return;

    auto& processes = world->GetPool<CarTheftProcessComp>();
    if (processes.Has(player)) {
        Host::Ecs::Entity car = 0;
        if (world->Unpack(processes.Get(player).PackedCarEntity, car) && cars.Has(car)) {
            record.breakingIn = true;
            record.breakInCar = nameOf(car);
            record.breakInRolls = !(cars.Get(car).open && cars.Get(car).empty);
        }
    }
    auto& seats = world->GetPool<InCarComp>();
    Host::Ecs::Entity car = -1;
    // Unpacking fails when the car entity is gone, and the player then counts as not seated.
    if (seats.Has(player) && !world->Unpack(seats.Get(player).PackedCarEntity, car)) car = -1;
    const bool seatedNow = car >= 0 && cars.Has(car);
    // True on the first frame in a car, whether he has just sat down or moved over from another
    // one.
    if (seatedNow && (!record.seated || key(car) != record.car)) {
        if (record.breakingIn && record.breakInCar == nameOf(car))
            record.thefts.push_back({record.breakInCar, record.breakInRolls});
        record.car = key(car);
        // Distance starts from where this car stands, so the gap to the previous car is not
        // counted as driven.
        if (objects.Has(car))
            if (const Host::SceneObject* object = objects.Get(car).GameObject.Get())
                record.lastPos = object->GetTransform().Position();
        if (record.healthFirst < 0 && healths.Has(car)) record.healthFirst = healths.Get(car).health;
    }
    // Cleared after the seat check, so a process that ended on the frame he sat down still yields
    // a theft. A frame with neither process nor seat drops the break-in.
    if (!processes.Has(player)) record.breakingIn = false;
    if (seatedNow) {
        if (const Host::SceneObject* object = objects.Has(car) ? objects.Get(car).GameObject.Get() : nullptr) {
            const Host::Vector3 at = object->GetTransform().Position();
            // Sums the straight steps between frames: 60 frames of 0.5 m each add 30 m.
            record.driven += glm::length(at - record.lastPos);
            record.lastPos = at;
        }
        if (const PlayerCar* drive = cars.Get(car).car.Get())
            record.topSpeed = std::max(record.topSpeed, drive->CurrentSpeed());
    }
    // The player's car: health and its end. A destroyed car keeps its entity
    // when it is reset for reuse (its health back to full): its record ends there.
    if (record.car.first >= 0 && !record.destroyed && world->IsEntityAlive(record.car.first) &&
        world->GetEntityGen(record.car.first) == record.car.second) {
        const Host::Ecs::Entity own = record.car.first;
        if (healths.Has(own)) record.healthNow = healths.Get(own).health;
        if (world->GetPool<CarFireComp>().Has(own)) record.burntOut = true;
        if (world->GetPool<DeadComp>().Has(own)) record.destroyed = true;
    }
    // Seated last frame but not now, from a car that has been on fire: this is the moment he got
    // out, so his position is taken here.
    if (record.seated && !seatedNow && record.burntOut) {
        record.outAfterWreck = true;
        if (objects.Has(player))
            if (const Host::SceneObject* body = objects.Get(player).GameObject.Get())
                record.outAt = body->GetTransform().Position();
    }
    record.seated = seatedNow;
    if (PlayerService* service = nullptr; ServiceLocator::TryGet(service) && service)
        record.lastCarSaved = service->PlayerSaveData.Data().lastCar.has_value();

    // Other cars, people and props.
    for (Host::Ecs::Entity e : cars.GetEntities()) {
        if (!healths.Has(e) || key(e) == record.car) continue;
        const float health = healths.Get(e).health;
        // emplace keeps the health from the first sighting, and later frames compare with that. A
        // car first seen at 100 and now at 80 is marked as damaged, once however often it is hit.
        auto [it, added] = record.otherCars.emplace(key(e), health);
        if (!added && health < it->second) record.damagedCars.insert(key(e));
    }
    // Counting starts with the player's first car. From then on each human ragdoll except his own
    // is entered once, whatever caused it.
    if (record.car.first >= 0) {
        auto& humans = world->GetPool<HumanComp>();
        auto& ragdolls = world->GetPool<ActiveRagDollComp>();
        for (Host::Ecs::Entity e : ragdolls.GetEntities())
            if (humans.Has(e) && e != player) record.knockedDown.insert(key(e));
        auto& destructibles = world->GetPool<DestructibleComp>();
        for (Host::Ecs::Entity e : world->GetPool<ApplyDestructionComp>().GetEntities())
            if (destructibles.Has(e) && !cars.Has(e)) record.propsHit.insert(key(e));
    }
    // Emptied so that the same two entities can count as a new collision in the next frame.
    record.frameEvents.clear();
    record.pairs.clear();
}

// Builds a line such as "Cars: 1 theft (Van, rolled), 120 m driven, top 64 km/h; 2 collisions, car
// health 100→80, 0 cars damaged, 1 person knocked down, 0 props hit". The wreck part follows only
// if the player's car was seen on fire.
std::string Summarise(const CarsRecord& record) {
    std::string line =
        "Cars: " + std::to_string(record.thefts.size()) + (record.thefts.size() == 1 ? " theft" : " thefts");
    if (!record.thefts.empty()) {
        line += " (";
        for (size_t i = 0; i < record.thefts.size(); ++i)
            line += (i ? ", " : "") + record.thefts[i].car + (record.thefts[i].rolled ? ", rolled" : ", no roll");
        line += ")";
    }
    // Holds only the numeric parts, which snprintf would cut at 159 characters; car names can have
    // any length and go straight into the string.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, ", %.0f m driven, top %.0f km/h; %d collisions", record.driven,
                  static_cast<double>(record.topSpeed), record.collisions);
    line += buffer;
    // Left out when no health was ever read. A final health below zero is printed as 0.
    if (record.healthFirst >= 0) {
        std::snprintf(buffer, sizeof buffer, ", car health %.0f\u2192%.0f", static_cast<double>(record.healthFirst),
                      static_cast<double>(std::max(0.0f, record.healthNow)));
        line += buffer;
    }
    line += ", " + std::to_string(record.damagedCars.size()) +
            (record.damagedCars.size() == 1 ? " car damaged, " : " cars damaged, ") +
            std::to_string(record.knockedDown.size()) +
            (record.knockedDown.size() == 1 ? " person knocked down, " : " people knocked down, ") +
            std::to_string(record.propsHit.size()) + (record.propsHit.size() == 1 ? " prop hit" : " props hit");
    if (record.burntOut) {
        line += record.destroyed ? "; car burnt out, destroyed" : "; car burning";
        if (record.outAfterWreck) {
            // Rounded first, so a point at ground height prints 0.0 and never -0.0.
            const auto tenths = [](float v) { return std::round(static_cast<double>(v) * 10.0) / 10.0 + 0.0; };
            std::snprintf(buffer, sizeof buffer, "; player out at (%.1f, %.1f, %.1f)", tenths(record.outAt.x),
                          tenths(record.outAt.y), tenths(record.outAt.z));
            line += buffer;
            line += record.lastCarSaved ? ", a last car saved" : ", no last car saved";
        }
    }
    return line;
}

} // namespace

// The three callbacks share ownership of the record, so it lives as long as the engine keeps any
// of them. Call this once per engine, since a second call would add another record and a second
// line.
void AddCarsSummary(Host::Engine& engine) {
    auto record = std::make_shared<CarsRecord>();
    engine.AddStage(Host::FramePhase::Simulate, "car collisions record",
                    [record](Host::Engine&) { ObserveCollisions(*record); });
    engine.AddStage(Host::FramePhase::Render, "cars record", [record](Host::Engine&) { Observe(*record); });
    engine.AddSummaryProvider([record](std::vector<std::string>& lines) { lines.push_back(Summarise(*record)); });
}

} // namespace Kestrine
