/*
 * Checks that CarControllerSystem copies the player's stick, the camera direction and the steering
 * settings into the PlayerCar he sits in. The path runs from the player's InCarComp through the
 * packed car entity to CarComp and its handle, and the tests break it at different links. Each
 * case builds its own rig, runs the systems once and reads the PlayerCar's fields.
 */
#include "characters/input/InputComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoLink.h"
#include "core/config/GameConfig.h"
#include "host/ecs/Systems.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "vehicles/car/CarControllerSystem.h"
#include "vehicles/car/PlayerCar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Kestrine;
using Host::Ecs::Entity;

namespace {

// The player seated in a car whose PlayerCar the system drives.
struct DriverRig {
    Host::Engine engine;
    Host::Ecs::World world;
    Host::Ecs::Systems systems{world};
    GameConfig config;
    PlayerCar* drive = nullptr;
    Entity player{}, car{};

    DriverRig() {
        // These values differ from what an untouched PlayerCar holds (0, false and 0 for the
        // limit, the flag and the minimum), so a field the system did not write can be told from
        // one it did.
        config.wasdBackAngleLimit = 100.0f;
        config.maxSteering = true;
        config.useCameraDirection = true;
        config.speedSteeringMultiplier.minValue = 3.0f;
        drive = &engine.GetScene().CreateObject("Car").AddBehaviour<PlayerCar>();
        car = world.NewEntity();
        world.GetPool<CarComp>().Add(car).car = HandleOf(*drive);
        player = world.NewEntity();
        world.GetPool<InputComp>().Add(player).Vector = Host::Vector2(0.5f, 0.5f);
        world.GetPool<InCarComp>().Add(player).PackedCarEntity = world.PackEntity(car);
        world.GetPool<CameraDirectionComp>().Add(player).Direction = Host::Vector3(1, 0, 0);
        systems.Inject(config).Add<CarControllerSystem>();
        systems.Init();
    }
};

} // namespace

TEST(CarControllerSystem, StickHeadingAndSteeringGoToTheCarUnlessItIsGone) {
    struct Case {
        std::string name;
        std::function<void(DriverRig&)> change;
        bool reaches;
    };
    const std::vector<Case> cases = {
        {"seated in a car", [](DriverRig&) {}, true},
        {"the car lost its record", [](DriverRig& f) { f.world.GetPool<CarComp>().Del(f.car); }, false},
        {"the car's driving is gone", [](DriverRig& f) { f.world.GetPool<CarComp>().Get(f.car).car = {}; }, false},
        {"the car entity is gone", [](DriverRig& f) { f.world.DelEntity(f.car); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRig f;
        // The link is broken after Init and before Run, so the system must notice it while
        // running. The PlayerCar itself stays in the scene in each case, which is why its fields
        // can still be read when nothing should have reached it.
        c.change(f);
        f.systems.Run();
        EXPECT_EQ(f.drive->InputVector == Host::Vector2(0.5f, 0.5f), c.reaches);
        EXPECT_EQ(f.drive->CameraDirection == Host::Vector3(1, 0, 0), c.reaches);
        EXPECT_EQ(f.drive->BackWasdAngleLimit, c.reaches ? 100.0f : 0.0f);
        EXPECT_EQ(f.drive->MaxSteering, c.reaches);
        EXPECT_EQ(f.drive->SpeedSteeringMultiplier.minValue, c.reaches ? 3.0f : 0.0f);
    }
}

TEST(CarControllerSystem, WithoutCameraDirectionTheCarKeepsItsOwnReference) {
    DriverRig f;
    f.config.useCameraDirection = false;
    f.systems.Run();
    // (0, 0, 1) is the PlayerCar's own starting direction. The component holds (1, 0, 0), so a
    // copy made despite the switch would show; the stick must still arrive.
    EXPECT_EQ(f.drive->CameraDirection, Host::Vector3(0, 0, 1));
    EXPECT_EQ(f.drive->InputVector, Host::Vector2(0.5f, 0.5f));
}
