/*
 * Turns crime events into a score on the player, the score into stars, and time out of police
 * sight into the end of the wanted state. A crime either files a score request or leaves a noise
 * entity; noises send free police to look, file spawn requests when no officer reacts, or become
 * score during a chase. Such requests are small entities that later steps of the same Run consume,
 * so the order of the steps is part of the logic. While a gate entity exists, Run stops after
 * hiding the police units.
 */
#include "vehicles/wanted/WantedSystem.h"

#include "characters/damage/DamageComps.h"
#include "characters/movement/MovementComps.h"
#include "characters/shared/CharacterComps.h"
#include "characters/shared/CombatComps.h"
#include "core/bridge/EntityObjectComps.h"
#include "core/config/GameConfig.h"
#include "core/data/PlayerComp.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "core/spawn/SpawnComps.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/camera/Camera.h"
#include "host/content/Resources.h"
#include "host/log/Log.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshSurface.h"
#include "host/random/IRandom.h"
#include "host/scene/SceneObject.h"
#include "host/time/Time.h"
#include "vehicles/police/PoliceSeeYouComp.h"
#include "vehicles/traffic/TrafficComps.h"
#include "vehicles/wanted/WantedComps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Kestrine {

using Host::Ecs::Entity;
using Host::Ecs::Exc;
using Host::Ecs::Inc;

namespace {

// Adding a frame's time to the largest float leaves it unchanged, so a timer set to this stays
// above every configured limit.
constexpr float Forever = std::numeric_limits<float>::max();
// Large enough to end any score up to 100000 in one drop: 100000 leaves 0, which is below 1, while
// 100001 leaves 1 and needs another.
constexpr int ScoreDrop = 100000;
// Six steps of a sixth of a turn take a called-in officer's candidates once round the circle.
constexpr int SpawnTries = 6;
constexpr float SpawnStep = 1.0471976f; // a sixth of a turn
constexpr float FullTurn = 6.2831855f;

const Host::SceneObject* ObjectOf(const GameObjectComp& object) { return object.Transform.Get(); }

// Compares squared distances on x and z and ignores height: points 3 and 4 apart on the two axes
// are just within a radius of 5, since 9 + 16 = 25.
bool OnGround(const Host::Vector3& a, const Host::Vector3& b, float radius) {
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return dx * dx + dz * dz <= radius * radius;
}

} // namespace

void WantedSystem::Init(Host::Ecs::Systems& systems) {
    _systems = &systems;
    _world = &systems.GetWorld();
    _bus = &systems.Get<EventBus>();
    _config = &systems.Get<GameConfig>();
    _time = &systems.Get<Host::Time>();
    _random = &systems.Get<Host::IRandom>();
    // Resources may be absent; PoliceTemplate tests the pointer before loading.
    _resources = systems.TryGet<Host::Resources>();
    _players = &systems.GetFilter<Inc<PlayerComp>>();
    _wanted = &systems.GetFilter<Inc<WantedComp, PlayerComp>>();
    // These two filters split the wanted players by PoliceSeeYouComp, so Visibility handles a
    // player in exactly one of them.
    _unseen = &systems.GetFilter<Inc<WantedComp, PlayerComp>, Exc<PoliceSeeYouComp>>();
    _seen = &systems.GetFilter<Inc<WantedComp, PlayerComp, PoliceSeeYouComp>>();
    _noises = &systems.GetFilter<Inc<CrimeNoiseComp>>();
    _scoreRequests = &systems.GetFilter<Inc<AddWantedScoreComp>>();
    _spawnRequests = &systems.GetFilter<Inc<SpawnPoliceAroundComp>>();
    _resets = &systems.GetFilter<Inc<ResetWantedComp>>();
    _gates = &systems.GetFilter<Inc<DisableWantedSystemComp>>();
    _units = &systems.GetFilter<Inc<PoliceUnitComp, GameObjectComp>>();
    _hiddenUnits = &systems.GetFilter<Inc<PoliceUnitComp, GameObjectComp, DisabledPoliceUnitComp>>();
    // Units that already have an InvestigationComp are left out, so a unit is not given a second
    // noise while it still has one.
    _freeOfficers =
        &systems.GetFilter<Inc<PoliceUnitComp, HumanComp, GameObjectComp>, Exc<InvestigationComp, DeadComp>>();
    _freeCars = &systems.GetFilter<Inc<PoliceUnitComp, CarComp, GameObjectComp>, Exc<InvestigationComp, DeadComp>>();
    _liveOfficers = &systems.GetFilter<Inc<PoliceUnitComp, HumanComp>, Exc<DeadComp>>();
}

// Walks up the table and stops at the first entry not reached, so entries must be in ascending
// order of score. With entries at 1, 100 and 200, a score of 150 gives 1 star and the density of
// entry 1.
int WantedSystem::StarsFor(const std::vector<WantedConfig>& table, int score, float& density) {
    int stars = -1;
    for (size_t i = 0; i < table.size() && score >= table[i].score; ++i) stars = static_cast<int>(i);
    if (stars < 0) {
        density = 0;
        return 3; // below entry 0: the designers keep entry 0 at 1 or less
    }
    density = table[static_cast<size_t>(stars)].trafficDensity;
    return stars;
}

void WantedSystem::Run(Host::Ecs::Systems&) {
    const float dt = _time->DeltaTime();
    // The end event raised in WantedTime lives until the next Run starts, so other systems have
    // one round in which to read it.
    if (_bus->HasEventSingleton<WantedEndEvent>()) _bus->DestroyEventSingleton<WantedEndEvent>();

    auto& resets = _world->GetPool<ResetWantedComp>();
    // Resets come before the gate test because a closed gate asks for a new one in each Run and
    // would otherwise never have it applied.
    for (Entity e : *_resets) {
        for (Entity player : *_wanted) Reset(player);
        resets.Del(e);
    }

    if (Gate()) return;
    // WantedTime comes first among the steps that use stars, so crimes and noises see this frame's
    // level. Crimes and Noises both file score requests and Noises files spawn requests, so the
    // steps that consume them follow. Score added here changes the stars in the next Run. Respawn
    // follows ScoreRequests so that its reset wins over score added in the same Run.
    Visibility(dt);
    const int stars = WantedTime(dt);
    Crimes(stars);
    Noises(dt);
    ScoreRequests();
    Respawn();
    SpawnAround();
}

// Does not remove the state itself: it sets the timers so that the next WantedTime takes the score
// from 1 to -99999 and ends it with the usual event and density request. If the police see the
// player first, Visibility clears the timers and the state goes on.
void WantedSystem::Reset(Entity player) {
    WantedComp& w = _world->GetPool<WantedComp>().Get(player);
    w.Score = 1;
    w.NotVisibleTime = Forever;
    w.ResetTime = Forever;
    w.Hide = true;
}

// Returns true while a gate exists, which makes Run skip all later steps. It repeats its work each
// time, so units that appear while the gate is closed are hidden too.
bool WantedSystem::Gate() {
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& disabled = _world->GetPool<DisabledPoliceUnitComp>();
    if (_gates->GetEntitiesCount() > 0) {
        const Entity gate = *_gates->begin();
        auto& resets = _world->GetPool<ResetWantedComp>();
        // The tag may still be there if something else added it, and the pool is asked to add it
        // only once.
        if (!resets.Has(gate)) resets.Add(gate);
        for (Entity unit : *_units) {
            Host::SceneObject* object = objects.Get(unit).GameObject.Get();
            // A unit that was already off gets no tag, so opening the gate does not switch on an
            // object that was disabled for another reason.
            if (!object || !object->ActiveSelf()) continue;
            object->SetActive(false);
            if (!disabled.Has(unit)) disabled.Add(unit);
        }
        return true;
    }
    // The tag is removed even when the scene object is gone, so this loop handles a unit once per
    // closing.
    for (Entity unit : *_hiddenUnits) {
        if (Host::SceneObject* object = objects.Get(unit).GameObject.Get()) object->SetActive(true);
        disabled.Del(unit);
    }
    return false;
}

// Being seen clears both timers and Hide, so the whole countdown to losing the level starts again
// from zero.
void WantedSystem::Visibility(float dt) {
    auto& wanted = _world->GetPool<WantedComp>();
    for (Entity e : *_unseen) wanted.Get(e).NotVisibleTime += dt;
    for (Entity e : *_seen) {
        WantedComp& w = wanted.Get(e);
        w.Hide = false;
        w.NotVisibleTime = 0;
        w.ResetTime = 0;
    }
}

// Updates stars from the score, then runs two timers in turn: ResetTime starts to count only once
// NotVisibleTime has reached the level's invisibleTime. With limits of 5 s and 10 s, the level is
// lost after about 15 s out of sight. Returns the stars for this frame, or 0 when the state has
// just ended.
int WantedSystem::WantedTime(float dt) {
    auto& wanted = _world->GetPool<WantedComp>();
    const PoliceConfig& police = _config->policeConfig;
    int current = 0;
    for (Entity e : *_wanted) {
        WantedComp& w = wanted.Get(e);
        float density = 0;
        const int before = w.Stars;
        w.Stars = StarsFor(police.wantedConfigsByStars, w.Score, density);
        // Density is requested only when the level changes, not each frame, since a request
        // creates an entity.
        if (w.Stars != before) {
            RequestDensity(density);
            _starChanges.push_back({before, w.Stars, _time->TimeSinceStart()});
            _densities.push_back(density);
        }
        _spellStars = std::max(_spellStars, w.Stars);
        // Only a rise is announced; a fall in stars still changes the traffic density but raises
        // no PlayerWantedEvent.
        if (w.Stars > before) {
            auto& event = _bus->NewEventSingleton<PlayerWantedEvent>();
            event.Before = before;
            event.After = w.Stars;
        }
        current = w.Stars;
        const WantedConfig& level = _tables.Wanted(police, w.Stars);
        if (w.NotVisibleTime >= level.invisibleTime) {
            w.ResetTime += dt;
            w.Hide = true;
        }
        if (w.ResetTime >= level.resetTime && w.Hide) {
            // ResetTime is not cleared here, so a score that survives the drop is lowered again in
            // the next frame unless the player is seen or commits a crime.
            w.Score -= ScoreDrop;
            if (w.Score < 1) {
                _bus->NewEventSingleton<WantedEndEvent>();
                RequestDensity(1.0f);
                // The summary keeps the ends of chases, not of the respawn's reset.
                if (_spellStars > 0) {
                    _endedAt = _time->TimeSinceStart();
                    _densities.push_back(1.0f);
                }
                _spellStars = 0;
                // This removes the component that w refers to, so w must not be used after it.
                wanted.Del(e);
                current = 0;
            }
        }
    }
    return current;
}

void WantedSystem::RequestDensity(float density) {
    _world->GetPool<ChangeTrafficDensityComp>().Add(_world->NewEntity()).Density = density;
}

bool WantedSystem::IsPlayer(const Host::Ecs::PackedEntity& packed) {
    Entity e;
    return _world->Unpack(packed, e) && _world->GetPool<PlayerComp>().Has(e);
}

// Scores are looked up for the current star level, so the same crime can count differently as the
// level rises.
void WantedSystem::Crimes(int stars) {
    const WantedScores& scores = _tables.Scores(_config->policeConfig, stars);
    Killed(scores.policeNpcKill, scores.npcKill);
    if (_bus->HasEventSingleton<RobEvent>()) Crime("rob", scores.rob, true);
    Damaged(stars);
    if (_bus->HasEventSingleton<CarStealEvent>()) {
        const CarStealEvent& steal = _bus->GetEventBodySingleton<CarStealEvent>();
        Entity car;
        // The flag in the event and the car's own component are both accepted. A stolen police car
        // adds score at once, while any other car leaves a noise.
        const bool police =
            steal.WasPoliceUnit || (_world->Unpack(steal.CarEntity, car) && _world->GetPool<PoliceUnitComp>().Has(car));
        Crime("carSteal", scores.carSteal, !police);
    }
}

// Counts only kills whose last damage came from the player. A police victim adds score at once;
// any other that is not an enemy leaves a noise.
void WantedSystem::Killed(const CrimeConfig& police, const CrimeConfig& other) {
    Host::Ecs::Pool<KilledEvent>* events = nullptr;
    auto& kills = _bus->GetEventBodies(events);
    auto& fractions = _world->GetPool<FractionComp>();
    auto& lastDamage = _world->GetPool<LastDamageComp>();
    for (Entity k : kills) {
        const Entity victim = events->Get(k).EntityId;
        // The victim may be gone by now, or lack a fraction or a damage record, and then nothing
        // can be attributed to the player.
        if (!_world->IsEntityAlive(victim) || !fractions.Has(victim) || !lastDamage.Has(victim)) continue;
        if (!IsPlayer(lastDamage.Get(victim).DealerEntity)) continue;
        const Fraction fraction = fractions.Get(victim).fraction;
        if (fraction == Fraction::Enemies) continue;
        if (fraction == Fraction::Police)
            Crime("policeNpcKill", police, false);
        else
            Crime("npcKill", other, true);
    }
}

// Handles two kinds of dealer: the player's car, which counts only against police, and the player
// in person, who counts against everyone but enemies. Against police the score is added directly;
// against others a noise is left.
void WantedSystem::Damaged(int stars) {
    const WantedScores& scores = _tables.Scores(_config->policeConfig, stars);
    Host::Ecs::Pool<DamageEvent>* events = nullptr;
    auto& damages = _bus->GetEventBodies(events);
    auto& fractions = _world->GetPool<FractionComp>();
    auto& police = _world->GetPool<PoliceUnitComp>();
    auto& humans = _world->GetPool<HumanComp>();
    auto& cars = _world->GetPool<CarComp>();
    auto& playerCars = _world->GetPool<PlayerCarComp>();
    auto& players = _world->GetPool<PlayerComp>();
    for (Entity d : damages) {
        const DamageEvent& event = events->Get(d);
        const Entity dealer = event.dealerId;
        const Entity taker = event.takerId;
        if (!_world->IsEntityAlive(dealer) || !_world->IsEntityAlive(taker)) continue;
        if (fractions.Has(taker) && fractions.Get(taker).fraction == Fraction::Enemies) continue;
        const bool policeTaker = police.Has(taker);
        const bool human = humans.Has(taker);
        const bool car = cars.Has(taker);
        if (cars.Has(dealer) && playerCars.Has(dealer) && policeTaker) {
            if (human) Crime("policeNpcAttackCar", scores.policeNpcAttackCar, false);
            if (car) Crime("policeCarAttackCar", scores.policeCarAttackCar, false);
        }
        if (!players.Has(dealer)) continue;
        if (!policeTaker) {
            if (human) Crime("npcAttack", scores.npcAttack, true);
            if (car) Crime("carAttack", scores.carAttack, true);
        } else {
            if (car) Crime("policeCarAttack", scores.policeCarAttack, false);
            if (human) Crime("policeNpcAttack", scores.policeNpcAttack, false);
        }
    }
}

// The log entry is written before the crime takes effect, so it is kept even when Noise finds no
// place to put a circle.
void WantedSystem::Crime(const char* name, const CrimeConfig& crime, bool noise) {
    _crimeLog.push_back(std::string(name) + (noise ? " noise" : " +" + std::to_string(crime.score)));
    if (noise)
        Noise(crime);
    else
        AddScore(crime.score);
}

void WantedSystem::AddScore(int score) { _world->GetPool<AddWantedScoreComp>().Add(_world->NewEntity()).Score = score; }

// Puts the circle where the player stands, not where the victim is. Without a player or a scene
// object there is no position and no noise is made.
void WantedSystem::Noise(const CrimeConfig& crime) {
    if (_players->GetEntitiesCount() == 0) return;
    const GameObjectComp* object = nullptr;
    auto& objects = _world->GetPool<GameObjectComp>();
    const Entity player = *_players->begin();
    if (objects.Has(player)) object = &objects.Get(player);
    const Host::SceneObject* scene = object ? ObjectOf(*object) : nullptr;
    if (!scene) return;
    const Host::Vector3 at = scene->GetTransform().Position();
    auto& noises = _world->GetPool<CrimeNoiseComp>();
    for (Entity e : *_noises) {
        CrimeNoiseComp& noise = noises.Get(e);
        // A crime close to an existing circle refreshes it instead of adding another. The circle
        // keeps its place, radius and reaction count, gets its full lifetime back and takes the
        // higher score: 20 and 50 give 50, not 70.
        if (!OnGround(noise.Position, at, _config->policeConfig.mergeNoiseRadius)) continue;
        noise.Score = std::max(noise.Score, crime.score);
        noise.LifeTime = std::max(noise.LifeTime, noise.MaxLifeTime);
        return;
    }
    CrimeNoiseComp& noise = noises.Add(_world->NewEntity());
    noise.Position = at;
    noise.Radius = crime.radius;
    noise.LifeTime = noise.MaxLifeTime = crime.lifeTime;
    noise.Score = crime.score;
    noise.PoliceSpawnCount = crime.policeSpawnCount;
}

// Ages each noise and gives it one outcome per frame: it expires, turns into score during a chase,
// or draws in free units and perhaps new officers.
void WantedSystem::Noises(float dt) {
    auto& noises = _world->GetPool<CrimeNoiseComp>();
    auto& objects = _world->GetPool<GameObjectComp>();
    auto& investigations = _world->GetPool<InvestigationComp>();
    auto& ignores = _world->GetPool<IgnoreWayPointComp>();
    auto& spawns = _world->GetPool<SpawnPoliceAroundComp>();
    auto& wanted = _world->GetPool<WantedComp>();
    bool chased = false;
    for (Entity p : *_wanted) chased = chased || wanted.Get(p).Stars >= 1;
    // Requests of earlier noises in this run count against the limit too, so
    // that several noises of one frame cannot pass it together.
    int requested = 0;
    for (Entity e : *_noises) {
        CrimeNoiseComp& noise = noises.Get(e);
        noise.LifeTime -= dt;
        if (noise.LifeTime <= 0) {
            _world->DelEntity(e);
            continue;
        }
        // The police are already after the player, so there is nothing to investigate and the
        // noise counts as score at once. This also takes up noises left before the chase began.
        if (chased) {
            AddScore(noise.Score);
            _world->DelEntity(e);
            continue;
        }
        const Host::Ecs::PackedEntity packed = _world->PackEntity(e);
        const auto within = [&](Entity unit) {
            const Host::SceneObject* object = ObjectOf(objects.Get(unit));
            return object && OnGround(object->GetTransform().Position(), noise.Position, noise.Radius);
        };
        // Cars are sent but not counted in ReactionCount, so a noise reached only by cars still
        // calls officers in.
        for (Entity car : *_freeCars)
            if (within(car)) investigations.Add(car).NoiseEntity = packed;
        for (Entity officer : *_freeOfficers) {
            if (!within(officer)) continue;
            if (!ignores.Has(officer)) ignores.Add(officer);
            investigations.Add(officer).NoiseEntity = packed;
            ++noise.ReactionCount;
        }
        // Officers called in are counted below as reactions, so a noise calls for them once only.
        // One stopped by the limit keeps a count of 0 and tries again next frame.
        if (noise.ReactionCount != 0 || noise.PoliceSpawnCount < 1) continue;
        // With a limit of 10, 8 live officers and two noises of 2 each, the first passes at 8 and
        // the second is held back at 10.
        const int live = _liveOfficers->GetEntitiesCount() + requested;
        if (live >= _config->policeConfig.spawnLimit) continue;
        for (int i = 0; i < noise.PoliceSpawnCount; ++i) {
            SpawnPoliceAroundComp& spawn = spawns.Add(_world->NewEntity());
            spawn.Center = noise.Position;
            // The ring lies slightly inside the noise, so that an officer placed on it falls
            // within the circle.
            spawn.Radius = noise.Radius - 0.5f;
            ++noise.ReactionCount;
        }
        requested += noise.PoliceSpawnCount;
    }
}

// Any positive request makes the player wanted if he was not, and clears the timers, so each new
// crime restarts the countdown. Requests below 1 are consumed without effect.
void WantedSystem::ScoreRequests() {
    auto& requests = _world->GetPool<AddWantedScoreComp>();
    auto& wanted = _world->GetPool<WantedComp>();
    for (Entity r : *_scoreRequests) {
        const int score = requests.Get(r).Score;
        if (score >= 1) {
            for (Entity player : *_players) {
                WantedComp& w = wanted.Has(player) ? wanted.Get(player) : wanted.Add(player);
                w.Score += score;
                w.NotVisibleTime = 0;
                w.ResetTime = 0;
                w.Hide = false;
            }
        }
        requests.Del(r);
    }
}

// A new player gets the component even if he had none, so the ordinary ending in WantedTime also
// restores the density and announces the end after a respawn.
void WantedSystem::Respawn() {
    if (!_bus->HasEventSingleton<CreatePlayerEvent>()) return;
    auto& wanted = _world->GetPool<WantedComp>();
    for (Entity player : *_players) {
        if (!wanted.Has(player)) wanted.Add(player);
        Reset(player);
    }
}

// Keeps the loaded template while it is alive and tries to load it again on a later call
// otherwise; the handle may come back dead.
Host::ObjectHandle WantedSystem::PoliceTemplate() {
    if (_policeTemplate.IsAlive()) return _policeTemplate;
    if (_resources && _config->policePrefab.IsSet())
        _policeTemplate = _resources->LoadTemplate(_config->policePrefab.path);
    return _policeTemplate;
}

void WantedSystem::SpawnAround() {
    if (_spawnRequests->GetEntitiesCount() == 0) return;
    auto& requests = _world->GetPool<SpawnPoliceAroundComp>();
    const Host::Camera* camera = _systems->TryGet<Host::Camera>();
    const Host::NavMeshSurface* surface = camera ? Host::NavMeshSurface::Find(camera->Object().GetScene()) : nullptr;
    if (!surface) {
        // Without a camera, or with no mesh in its scene, the mesh is looked for in the player's
        // scene.
        auto& objects = _world->GetPool<GameObjectComp>();
        for (Entity player : *_players)
            if (const Host::SceneObject* object = objects.Has(player) ? ObjectOf(objects.Get(player)) : nullptr)
                surface = Host::NavMeshSurface::Find(object->GetScene());
    }
    const Host::ObjectHandle officerTemplate = PoliceTemplate();
    if (!officerTemplate.IsAlive() && !_warnedNoTemplate) {
        _warnedNoTemplate = true;
        Host::Log::Warning("WantedSystem: no police template; no officer is called in");
    }
    for (Entity r : *_spawnRequests) {
        // Copied because the entity is deleted before the values are used. Deleting first means
        // that a request that cannot be met is dropped rather than piling up.
        const SpawnPoliceAroundComp request = requests.Get(r);
        _world->DelEntity(r);
        if (!surface || !officerTemplate.IsAlive()) continue;
        // The step is added before each try: a random value of 0.25 starts at 90 degrees, tries
        // 150 first and comes back to 90 on the sixth.
        float angle = _random->Value() * FullTurn;
        for (int attempt = 1; attempt <= SpawnTries; ++attempt) {
            angle += SpawnStep;
            const Host::Vector3 candidate(request.Center.x + request.Radius * std::cos(angle), 0.0f,
                                          request.Center.z + request.Radius * std::sin(angle));
            const Host::NavMeshHit hit = surface->Mesh().SamplePosition(candidate, Host::NavMesh::kUnlimited);
            if (!hit.hit) continue;
            // Without a camera every point counts as off screen, so the first one found on the
            // mesh is taken.
            bool offScreen = true;
            if (camera) {
                const Host::Vector3 view = camera->WorldToViewportPoint(hit.position);
                offScreen = !(view.x > 0 && view.x < 1) || !(view.y > 0 && view.y < 1);
            }
            // Points in view are passed over so that officers do not appear before the player's
            // eyes, but the last try accepts one rather than bring nobody.
            if (!offScreen && attempt < SpawnTries) continue;
            // The officer's entity is made first, so it can carry its waypoint tag before the
            // object exists; the spawn request on a second entity names it as the one to reuse.
            const Entity officer = _world->NewEntity();
            _world->GetPool<NeedsClosestWayPoint>().Add(officer);
            SpawnPrefabComp& spawn = _world->GetPool<SpawnPrefabComp>().Add(_world->NewEntity());
            spawn.Prefab = officerTemplate;
            spawn.Position = hit.position;
            spawn.Entity = officer;
            spawn.ReuseEntity = true;
            spawn.UsePooling = false;
            ++_calledIn;
            break;
        }
    }
}

} // namespace Kestrine
