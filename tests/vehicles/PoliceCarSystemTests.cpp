/*
 * Follows police cars through their whole run: chasing a wanted player, stopping near him, letting
 * the crew out, and being abandoned, broken into, burnt or unloaded. The fixtures register the
 * systems in frame order, build cars with a visor and a light bar, and raise the wanted level
 * through a score request. Tests then run frames and read which components a car carries, as these
 * mark its stage: AiCarComp while chasing, StopAndGoOutComp while braking, DroppedCarComp once the
 * crew has left. A second fixture adds the chase, the damage, the theft and a traffic that really
 * moves its cars.
 */
#include "characters/shared/CombatComps.h"
#include "core/data/HealthComp.h"
#include "core/spawn/SpawnComps.h"
#include "core/spawn/SpawnSystems.h"
#include "core/systems/ObjectRequestComps.h"
#include "host/physics/Rigidbody.h"
#include "host/traffic/TrafficControl.h"
#include "host/traffic/TrafficVehicle.h"
#include "tests/vehicles/CarGame.h"
#include "tests/vehicles/PoliceGame.h"
#include "vehicles/ai/AiCarChaseSystem.h"
#include "vehicles/car/PlayerCar.h"
#include "vehicles/car/TrafficHandover.h"
#include "vehicles/damage/CarHealthSystem.h"
#include "vehicles/offsight/OffSightComps.h"
#include "vehicles/offsight/UnloadSystem.h"
#include "vehicles/police/PoliceCarSystem.h"
#include "vehicles/police/PoliceComps.h"
#include "vehicles/police/PoliceManSystem.h"
#include "vehicles/police/PoliceVisorSystem.h"
#include "vehicles/theft/CarTheftComps.h"
#include "vehicles/theft/CarTheftSystem.h"
#include "vehicles/wanted/WantedComps.h"
#include "vehicles/wanted/WantedSystem.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// Police cars made as the content makes cars, with a light bar, in front of
// the police systems and the wanted level in their frame order.
struct PoliceCarFixture : ::testing::Test {
    Testing::CarGame game;
    Entity player{};

    void SetUp() override {
        game.config.policeConfig = Testing::MakePoliceConfig().policeConfig;
        // Overrides the stopping limits of the shared police settings, so the distances and speeds
        // in the cases below depend on these numbers. They are set before the systems are
        // registered.
        PoliceConfig& police = game.config.policeConfig;
        police.chaiseCarToGoMaxSpeed = 20;
        police.chaiseCarToGoDistance = 12;
        police.chaiseNoCarToGoDistance = 8;
        MakeGroup();
        player = game.Person("Player", {0, 0, 0}, true);
    }
    // Virtual so that a derived fixture can register more systems. The call comes from SetUp and
    // not from a constructor, so the override is reached and the derived fixture's members already
    // exist.
    virtual void MakeGroup() {
        game.Group<PoliceVisorSystem, PoliceCarSystem, PoliceManSystem, SleepSystem, UnloadSystem, WantedSystem>();
    }
    Entity PoliceCar(const Vector3& at, float yaw = 0) {
        Testing::CarGame::CarSetup setup;
        setup.at = at;
        setup.yaw = yaw;
        setup.traffic = true;
        // The body stays dynamic, so velocities set by a test really move the car.
        setup.kinematic = false;
        const Entity car = game.Car("Police car", setup);
        Host::SceneObject& light = game.scene.CreateObject("Light bar", &game.ObjectOf(car));
        // Starts dark, so a lit bar later proves that the police system switched it on.
        light.SetActive(false);
        CarComp& record = game.Get<CarComp>(car);
        record.flashLight = light.Handle();
        record.hasFlashLight = true;
        game.world->GetPool<PoliceUnitComp>().Add(car);
        game.world->GetPool<PoliceVisorComp>().Add(car);
        Host::Rigidbody& body = *record.rigidbody.Get();
        // Without gravity the car keeps its height and its speed comes from the tests, the drive
        // or the traffic.
        body.SetUseGravity(false);
        return car;
    }
    bool LightOn(Entity car) { return game.Get<CarComp>(car).flashLight.Get()->ActiveSelf(); }
    // The car's own drive reads its speed each physics step.
    void Speed(Entity car, float metresPerSecond) {
        CarComp& record = game.Get<CarComp>(car);
        record.car.Get()->SetEnabled(true);
        // Sets the velocity once and does not hold it: braking and drag change it again, so a test
        // that needs a steady speed calls this before each frame.
        record.rigidbody.Get()->SetVelocity(game.ObjectOf(car).GetTransform().Forward() * metresPerSecond);
    }
    void Wanted() {
        // The score is asked for through an entity of its own, and the wanted system turns it into
        // the player's record. Tests set a car's speed after this call and then run the frame
        // whose outcome they check.
        game.world->GetPool<AddWantedScoreComp>().Add(game.world->NewEntity()).Score = 150;
        game.Frame(2);
    }
    // Valid only once the player has a wanted record, so a test raises the wanted level or checks
    // for the component first.
    WantedComp& Record() { return game.Get<WantedComp>(player); }
};

TEST_F(PoliceCarFixture, EveryPoliceCarChasesWhileThePlayerIsWantedAndStopsWhenHeHides) {
    // At 60 m the car is far beyond both stopping distances, so it keeps chasing and does not stop
    // at once.
    const Entity car = PoliceCar({0, 0, -60});
    const Entity parked = PoliceCar({60, 0, 0});
    game.ObjectOf(parked).SetActive(false); // hidden: no chase
    game.Frame();
    // The mark for a respawn is set on the first frame, before anybody is wanted. The unload test
    // at the end relies on it.
    EXPECT_TRUE(game.Has<AddPoliceUnitOnRespawnComp>(car));
    EXPECT_FALSE(game.Has<AiCarComp>(car));
    Wanted();
    game.Frame();
    ASSERT_TRUE(game.Has<AiCarComp>(car));
    const AiCarComp& ai = game.Get<AiCarComp>(car);
    EXPECT_EQ(ai.SeekerOffset, Vector3(0, 0, 2.5f));
    EXPECT_EQ(ai.MaxTurnDistance, 7);
    EXPECT_EQ(ai.DistanceNormalizer, 100);
    EXPECT_FALSE(ai.Disable);
    EXPECT_TRUE(LightOn(car));
    EXPECT_FALSE(game.Has<AiCarComp>(parked));

    Record().Hide = true;
    game.Frame();
    // The chase component is still there, now with Disable set. The chase system that would act on
    // it is not part of this group, so the request itself can be read.
    EXPECT_TRUE(game.Get<AiCarComp>(car).Disable) << "handed back to the traffic";
    EXPECT_FALSE(LightOn(car));
}

struct StopCase {
    const char* name;
    bool playerInCar;
    float speed;    // the police car's, m/s
    float distance; // from the player, m
    // Whether the car gives up the chase to stop, be it still braking or with its crew already
    // out.
    bool stops;
};

// Runs one test body over the table below, with the cars, player and systems of the police
// fixture.
class StopTest : public PoliceCarFixture, public ::testing::WithParamInterface<StopCase> {};

// On foot the car stops within 8 m; by a driving player within 12 m, and
// only at 20 km/h or less.
const StopCase kStops[] = {
    {"on_foot_within_reach", false, 0, 7, true},
    {"on_foot_beyond_reach", false, 0, 9, false},
    {"driving_player_close_but_fast", true, 10, 10, false},
    {"driving_player_close_and_slow", true, 2, 10, true},
    {"driving_player_slow_but_far", true, 2, 13, false},
    {"on_foot_speed_does_not_matter", false, 10, 7, true},
};

TEST_P(StopTest, AChasingCarStopsCloseToThePlayer) {
    const StopCase& c = GetParam();
    if (c.playerInCar) game.world->GetPool<InCarComp>().Add(player);
    // The car stands behind the player and faces him, so its speed is directed at him.
    const Entity car = PoliceCar({0, 0, -c.distance});
    Wanted();
    Speed(car, c.speed);
    game.Frame();
    // Either component counts as a stop. A standing car may let its crew out in the same frame and
    // go straight to the dropped stage, while one at 2 m/s, or 7.2 km/h, is still too fast for
    // that.
    EXPECT_EQ(game.Has<StopAndGoOutComp>(car) || game.Has<DroppedCarComp>(car), c.stops);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Stops, StopTest, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoliceCarFixture, AStoppingCarLetsItsCrewOutOnlyAtFiveKilometresAnHourOrLess) {
    // At 6 m the car is within the 8 m reach of a player on foot, so the stop begins at once and
    // speed alone decides when the crew gets out.
    const Entity car = PoliceCar({0, 0, -6});
    Wanted();
    for (int frame = 0; frame < 5; ++frame) {
        Speed(car, 3); // 10.8 km/h: braked again every frame
        game.Frame();
        ASSERT_TRUE(game.Has<StopAndGoOutComp>(car)) << frame;
        EXPECT_FALSE(game.Has<AiCarComp>(car));
        EXPECT_FALSE(game.Has<SpawnPassengersComp>(car));
    }
    Speed(car, 0);
    game.Frame();
    EXPECT_FALSE(game.Has<StopAndGoOutComp>(car));
    EXPECT_TRUE(game.Has<DroppedCarComp>(car));
    ASSERT_TRUE(game.Has<SpawnPassengersComp>(car));
    // The crew leaves in good order here. The burning cars below set AddRagDoll instead.
    EXPECT_FALSE(game.Get<SpawnPassengersComp>(car).AddPanic);
    EXPECT_FALSE(game.Get<SpawnPassengersComp>(car).AddRagDoll);
    EXPECT_TRUE(game.Get<CarComp>(car).open);
    EXPECT_FALSE(LightOn(car));
    // The player is still wanted and still 6 m away, so without the dropped mark the car would
    // have reason to chase again.
    game.Frame(3);
    EXPECT_FALSE(game.Has<AiCarComp>(car)) << "a dropped car chases no more";
}

// Traffic's driving as the package does it while the car is dynamic: the
// car's velocity set along its heading each physics step, for as long as
// its traffic vehicle is enabled and driven.
class LaneDriver final : public Host::Behaviour {
public:
    float speed = 0; // m/s
    void FixedUpdate() override {
        const auto* vehicle = Object().GetBehaviour<Host::TrafficVehicle>();
        auto* body = Object().GetBehaviour<Host::Rigidbody>();
        // Once the vehicle is disabled or no longer driven, the velocity is left alone and the
        // drag can bring the car to rest. A car that goes on moving therefore shows that the
        // traffic was not told to let go.
        if (vehicle && body && vehicle->Enabled() && vehicle->IsDriven())
            body->SetVelocity(GetTransform().Forward() * speed);
    }
};

// The same, with the AI chase in its place in the frame and a traffic that
// drives its cars until it is told to stop.
struct PoliceChaseFixture : PoliceCarFixture {
    Host::StillTraffic traffic;
    void MakeGroup() override {
        game.Group<CarHealthSystem, PoliceVisorSystem, PoliceCarSystem, PoliceManSystem, AiCarChaseSystem, SleepSystem,
                   CarTheftSystem, UnloadSystem, WantedSystem>(
            [&](Host::Ecs::Systems& group) { group.Inject<Host::TrafficControl>(traffic); });
    }
    // A police car in a lane, driven by the traffic; on the road it would
    // come to rest once nobody drives it (the drag stands for the road).
    Entity TrafficPoliceCar(const Vector3& at, float speed) {
        const Entity car = PoliceCar(at);
        game.ObjectOf(car).AddBehaviour<LaneDriver>().speed = speed;
        // The drag works against the lane driver, which sets the velocity anew each physics step,
        // so it shows only after the traffic has let the car go.
        game.Get<CarComp>(car).rigidbody.Get()->SetDrag(3);
        return car;
    }
    // Returns a copy, so a stored position stays put while the car moves on and can be compared
    // later.
    Vector3 At(Entity car) { return game.ObjectOf(car).GetTransform().Position(); }
};

struct TrafficCarCase {
    const char* name;
    float speed; // the traffic's, m/s
};

// Runs the traffic cases on the fixture that has the chase system and a driving traffic.
class PoliceCarFromTrafficTest : public PoliceChaseFixture, public ::testing::WithParamInterface<TrafficCarCase> {};

// Passing the player on foot when he becomes wanted: the car takes up the
// chase and is close enough to stop in the same run, before the chase has
// taken it from the traffic. Crawling in a queue its crew gets out at once;
// passing by it brakes first.
const TrafficCarCase kTrafficCars[] = {
    {"crawling_in_a_queue", 1},
    {"passing_by", 5},
};

TEST_P(PoliceCarFromTrafficTest, ACarWhoseCrewGotOutStandsOutOfTraffic) {
    const TrafficCarCase& c = GetParam();
    // The car starts about 6.4 m from the player, inside the 8 m reach on foot. At 1 m/s it does
    // 3.6 km/h, slow enough for the crew to get out, while 5 m/s is 18 km/h and has to be braked
    // down first.
    const Entity car = TrafficPoliceCar({4, 0, -5}, c.speed);
    const Vector3 start = At(car);
    game.Frame(3);
    // Makes sure the lane driver works. A car that never moved would pass the standing check at
    // the end for the wrong reason.
    ASSERT_GT(Host::Distance(At(car), start), 0.05f) << "the traffic drives it";
    Wanted();
    // Stops at the frame in which the crew leaves, with 90 frames as the limit. The assertion
    // after it tells a timeout from success.
    for (int frame = 0; frame < 90 && !game.Has<DroppedCarComp>(car); ++frame) game.Frame();
    ASSERT_TRUE(game.Has<DroppedCarComp>(car)) << "the car never slowed down to let its crew out";
    EXPECT_TRUE(game.Has<SpawnPassengersComp>(car));
    const CarComp& record = game.Get<CarComp>(car);
    // Letting go takes both halves: the traffic must give the car up and the car's own drive must
    // be on, or nothing would brake it.
    EXPECT_FALSE(DrivenByTraffic(record));
    EXPECT_TRUE(record.car.Get()->Enabled()) << "its own drive holds the brake";
    EXPECT_TRUE(record.wheelsControl.Get()->ActiveSelf());
    game.Frame(30); // it rolls to a stop
    const Vector3 out = At(car);
    // Even at the slower 1 m/s, a car still driven would pass the allowed 0.1 m in a tenth of a
    // second, so these frames leave no doubt.
    game.Frame(60);
    EXPECT_LT(Host::Distance(At(car), out), 0.1f) << "driven on with nobody inside";
    EXPECT_FALSE(game.Has<AiCarComp>(car));
}

TEST_F(PoliceChaseFixture, ABurningCarFromTrafficStandsOnceItsCrewFellOut) {
    // Nobody is wanted here and the car is far from the player, so the fire alone has to take it
    // out of traffic.
    const Entity car = TrafficPoliceCar({20, 0, -40}, 3);
    game.Frame(3);
    game.Get<HealthComp>(car).health = 0; // it burns
    // The fire comes from the health system, which this fixture's group includes, so a few frames
    // are allowed for it to lead to the crew falling out.
    for (int frame = 0; frame < 10 && !game.Has<DroppedCarComp>(car); ++frame) game.Frame();
    ASSERT_TRUE(game.Has<DroppedCarComp>(car));
    EXPECT_TRUE(game.Get<SpawnPassengersComp>(car).AddRagDoll);
    EXPECT_FALSE(DrivenByTraffic(game.Get<CarComp>(car)));
    game.Frame(30);
    const Vector3 out = At(car);
    game.Frame(60);
    EXPECT_LT(Host::Distance(At(car), out), 0.1f) << "driven on with nobody inside";
}

struct AbortCase {
    const char* name;
    // Also selects the path of the test: when set, the player is made wanted before he walks up to
    // the car.
    bool chased; // the chase took the car and stopped it beside him, its crew out
    bool backInTraffic;
};

// Runs the abort cases with the theft system and the traffic in the same group.
class AbortedBreakInTest : public PoliceChaseFixture, public ::testing::WithParamInterface<AbortCase> {};

const AbortCase kAborts[] = {
    {"a_car_in_traffic_goes_back_to_it", false, true},
    {"a_car_its_crew_left_stays_where_it_stands", true, false},
};

TEST_P(AbortedBreakInTest, OnlyACarTheTrafficDroveGoesBackToIt) {
    const AbortCase& c = GetParam();
    // The car stands still 20 m away, out of the 8 m reach, so the chase can take it over before
    // it has cause to stop.
    const Entity car = TrafficPoliceCar({0, 0, -20}, 0);
    if (c.chased) {
        Wanted();
        game.Frame();
        ASSERT_TRUE(game.Has<AiCarComp>(car) && game.Get<AiCarComp>(car).IsInitialized) << "the chase took it";
    }
    // He walks up beside it, facing it (the chased car stops, its crew out).
    auto& body = game.ObjectOf(player).GetTransform();
    // He now stands 2.5 m to the side and, turned by -90 degrees, looks at the car. For a chasing
    // car he is suddenly within reach, so one frame is enough to stop it and let the crew out.
    body.SetPositionAndRotation({2.5f, 0, -20}, Host::Euler(Vector3(0, -90, 0)));
    game.Frame();
    // Guards the setup: just the chased car may have lost its crew, otherwise the two cases would
    // not differ.
    ASSERT_EQ(game.Has<DroppedCarComp>(car), c.chased);
    // He breaks in, then turns away.
    game.Stick(player, {0, 1});
    for (int frame = 0; frame < 40 && !game.Has<CarTheftProcessComp>(player); ++frame) game.Frame();
    ASSERT_TRUE(game.Has<CarTheftProcessComp>(player)) << "the break-in never started";
    game.Stick(player, {0, 0});
    // With the stick released he turns his back on the car, and the theft has to end in the very
    // next frame.
    body.SetRotation(Host::Euler(Vector3(0, 90, 0)));
    game.Frame();
    ASSERT_FALSE(game.Has<CarTheftProcessComp>(player)) << "not aborted";
    const CarComp& record = game.Get<CarComp>(car);
    // Exactly one side holds the car afterwards: either the traffic drives it and its own drive is
    // off, or the other way round.
    EXPECT_EQ(DrivenByTraffic(record), c.backInTraffic);
    EXPECT_EQ(record.car.Get()->Enabled(), !c.backInTraffic);
}

INSTANTIATE_TEST_SUITE_P(Theft, AbortedBreakInTest, ::testing::ValuesIn(kAborts),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Stops, PoliceCarFromTrafficTest, ::testing::ValuesIn(kTrafficCars),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PoliceCarFixture, AnInvestigatingCarReportsEveryNoiseUpToTwoBelowTwoStars) {
    // The two noises add up to 30 + 50 = 80. With two stars starting at 300 the full 80 is
    // reported; with 60 the score is capped at 58, two below the threshold.
    for (const int entry2 : {300, 60}) {
        game.config.policeConfig.wantedConfigsByStars[2].score = entry2;
        // Removes the score of the previous round, which would otherwise be added to this one.
        game.world->GetPool<WantedComp>().Del(player);
        const Entity car = PoliceCar({0, 0, -10});
        Entity first{};
        for (const int score : {30, 50}) {
            const Entity noise = game.world->NewEntity();
            CrimeNoiseComp& record = game.world->GetPool<CrimeNoiseComp>().Add(noise);
            record.Position = {0, 0, 80};
            // A long life keeps the noises from running out by themselves, so their disappearance
            // is due to the report.
            record.LifeTime = record.MaxLifeTime = 100;
            record.Score = score;
            // Overwritten on each pass, so it ends up as the last noise made, the one scoring 50.
            // The car investigates that one, yet both are reported.
            first = noise;
        }
        game.world->GetPool<InvestigationComp>().Add(car).NoiseEntity = game.world->PackEntity(first);
        game.Frame();
        EXPECT_EQ(game.world->GetFilter<Host::Ecs::Inc<CrimeNoiseComp>>().GetEntitiesCount(), 0);
        ASSERT_TRUE(game.Has<WantedComp>(player));
        EXPECT_EQ(Record().Score, std::min(80, entry2 - 2));
        EXPECT_TRUE(game.Has<SleepComp>(car));
        // The car still refers to a noise that is gone, so a few frames are given for it to notice
        // and drop the investigation.
        game.Frame(6);
        EXPECT_FALSE(game.Has<InvestigationComp>(car)) << "dropped once the noise is found gone";
        // Clears the car away, so the next round again has a single police car to report.
        game.world->DelEntity(car);
    }
}

TEST_F(PoliceCarFixture, ABurningPoliceCarThrowsItsCrewOut) {
    const Entity car = PoliceCar({0, 0, -40});
    Wanted();
    game.Frame();
    ASSERT_TRUE(game.Has<AiCarComp>(car));
    // The fire is put on by hand because this fixture's group has no health system to start it.
    // The car is 40 m off, so closeness to the player cannot be what stops it.
    game.world->GetPool<CarFireComp>().Add(car).Time = 5;
    game.Frame();
    EXPECT_FALSE(game.Has<AiCarComp>(car));
    EXPECT_TRUE(game.Get<CarComp>(car).open);
    EXPECT_TRUE(game.Has<DroppedCarComp>(car));
    ASSERT_TRUE(game.Has<SpawnPassengersComp>(car));
    EXPECT_TRUE(game.Get<SpawnPassengersComp>(car).AddRagDoll);
}

TEST_F(PoliceCarFixture, AnUnloadedStolenBurningPoliceCarComesBackAsAWholePoliceCar) {
    const Entity car = PoliceCar({0, 0, -40});
    game.Frame();
    // This mark outlives the loss of the police component below and is what lets the unloaded car
    // become a police car again.
    ASSERT_TRUE(game.Has<AddPoliceUnitOnRespawnComp>(car));
    // Stolen (the theft takes the mark), set burning, left mid-stop, with
    // a cone view on the ground.
    game.world->GetPool<PoliceUnitComp>().Del(car);
    game.world->GetPool<CarFireComp>().Add(car).Time = 5;
    game.world->GetPool<StopAndGoOutComp>().Add(car);
    game.Get<HealthComp>(car).health = 10;
    const Entity view = game.world->NewEntity();
    game.world->GetPool<CopyTransformComp>().Add(view).Transform = game.ObjectOf(car).Handle();
    // The car refers to its view entity and the view follows the car, so clearing the car has to
    // deal with the other entity as well.
    game.world->GetPool<VisorHasViewComp>().Add(car).ViewEntity = game.world->PackEntity(view);
    // Requested last, after the leftovers are in place, so a single frame has to clear them
    // together.
    game.world->GetPool<UnloadComp>().Add(car);
    game.Frame();
    ASSERT_FALSE(game.Has<UnloadComp>(car));
    ASSERT_TRUE(game.Has<PoliceUnitComp>(car));
    const PoliceUnitComp& unit = game.Get<PoliceUnitComp>(car);
    // The component must be new, with no memory of whom the old crew saw, followed or arrested.
    EXPECT_FALSE(unit.SeesPlayer || unit.FollowPlayer || unit.Arresting);
    EXPECT_FALSE(game.Has<StopAndGoOutComp>(car));
    EXPECT_FALSE(game.Has<CarFireComp>(car));
    EXPECT_FALSE(game.Has<VisorHasViewComp>(car));
    // The view is marked for destruction and not left behind, where it would go on pointing at the
    // car.
    EXPECT_TRUE(game.Has<DestroyComp>(view)) << "the old cone view goes";
    EXPECT_EQ(game.Get<HealthComp>(car).health, 100);
}

} // namespace
