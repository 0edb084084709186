/*
 * Checks when the cameras swing round after a turning car, which events make the car camera live,
 * what it watches, and which camera gives the character a reference direction. Each fixture test
 * gets a fresh scene and world, with both systems injected before Init. A test then changes
 * components, transforms or bus events, calls Frame, and reads the outcome from the cameras or the
 * component pools. The swing rule itself is also called directly, without a rig.
 */
#include "characters/input/CameraDirectionSystem.h"
#include "characters/input/InputComps.h"
#include "characters/player/PlayerComps.h"
#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoLink.h"
#include "core/camera/CameraRig.h"
#include "core/config/GameConfig.h"
#include "core/events/EventBus.h"
#include "core/events/GameEvents.h"
#include "host/camera/OrbitalFollow.h"
#include "host/ecs/Systems.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "vehicles/car/CarCameraComps.h"
#include "vehicles/car/CarCameraSystem.h"
#include "vehicles/car/PlayerCar.h"

#include <gtest/gtest.h>

using namespace Kestrine;
using Host::Vector3;
using Host::Ecs::Entity;

namespace {

// The rig's player and car cameras, a car, and the player seated in it.
struct CameraRigFixture : ::testing::Test {
    Host::Engine engine;
    // Members are built in the order they are declared, so the engine must stand above this
    // reference and the world above the systems that take it.
    Host::Scene& scene = engine.GetScene();
    Host::Ecs::World world;
    Host::Ecs::Systems systems{world};
    EventBus bus{8, 8};
    GameConfig config;
    CameraRig* rig = nullptr;
    Host::VirtualCamera* playerCamera = nullptr;
    Host::VirtualCamera* carCamera = nullptr;
    Host::SceneObject* carObject = nullptr;
    Entity player{}, car{};

    // The player starts on foot; only Seat puts him in the car. The car object is not turned here,
    // so its heading is 0 until a test rotates it.
    void SetUp() override {
        Host::SceneObject& root = scene.CreateObject("Rig");
        rig = &root.AddBehaviour<CameraRig>();
        playerCamera = &Camera("Player Camera", root);
        carCamera = &Camera("Car Camera", root);
        rig->PlayerCamera = HandleOf(*playerCamera);
        rig->CarCamera = HandleOf(*carCamera);
        carObject = &scene.CreateObject("Car");
        car = world.NewEntity();
        world.GetPool<CarComp>().Add(car).car = HandleOf(carObject->AddBehaviour<PlayerCar>());
        player = world.NewEntity();
        world.GetPool<PlayerComp>().Add(player);
        world.GetPool<InputComp>().Add(player);
        world.GetPool<LookDirectionComp>().Add(player);
        config.carCameraAngleLimit = 60;
        // At 90 degrees a second and 0.02 s a frame a camera turns 1.8 degrees per frame, so a 90
        // degree swing takes about 50 frames.
        config.carCameraAngleSpeed = 90;
        systems.Inject(config).Inject(bus).Inject(*rig).Inject(engine.GetTime());
        systems.Add<CameraDirectionSystem>().Add<CarCameraSystem>();
        systems.Init();
    }
    Host::VirtualCamera& Camera(const char* name, Host::SceneObject& root) {
        Host::SceneObject& o = scene.CreateObject(name, &root);
        o.AddBehaviour<Host::OrbitalFollow>();
        return o.AddBehaviour<Host::VirtualCamera>();
    }
    void Seat() { world.GetPool<InCarComp>().Add(player).PackedCarEntity = world.PackEntity(car); }
    float Bias(Host::VirtualCamera* camera) {
        return camera->Object().GetBehaviour<Host::OrbitalFollow>()->HeadingBias;
    }
    size_t Swings() { return world.GetPool<ChangeCameraBiasComp>().GetEntities().size(); }
    // One frame of 1/50 s: the engine's clock, then the systems.
    void Frame() {
        engine.RunFrame(0.02);
        systems.Run();
    }
};

} // namespace

// The rule works on heading minus bias, wrapped to the short way round. In the last case 10 - 100
// = -90, which is beyond 60 and gives -90; a difference equal to the limit gives 0.
TEST(CarCameraSwing, NinetyDegreeStepsTowardsTheCarBeyondTheLimit) {
    struct Case {
        float heading, bias, limit, swing;
    };
    const Case cases[] = {
        {100.0f, 0.0f, 60.0f, 90.0f},                               // the difference's sign
        {-100.0f, 90.0f, 60.0f, 90.0f},                             // -190 is +170 the short way round
        {-100.0f, 0.0f, 60.0f, -90.0f}, {50.0f, 0.0f, 60.0f, 0.0f}, // within the limit
        {60.0f, 0.0f, 60.0f, 0.0f},                                 // at it
        {10.0f, 100.0f, 60.0f, -90.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CarCameraSystem::SwingFor(c.heading, c.bias, c.limit), c.swing) << c.heading << " " << c.bias;
}

TEST_F(CameraRigFixture, ACarTurnedAwaySwingsBothCamerasOnceAtTheirSpeed) {
    Seat();
    carObject->GetTransform().SetRotation(Host::Euler(0.0f, 100.0f, 0.0f));
    Frame();
    ASSERT_EQ(Swings(), 1u);
    // The cap of 60 leaves ten frames to spare and keeps a swing that never finishes from hanging
    // the test.
    for (int i = 0; i < 60 && Swings() > 0; ++i) Frame(); // 90 degrees at 90 per second
    EXPECT_EQ(Swings(), 0u);
    EXPECT_NEAR(Bias(playerCamera), 90.0f, 1e-3f);
    EXPECT_NEAR(Bias(carCamera), 90.0f, 1e-3f);
    EXPECT_NEAR(world.GetPool<LookDirectionComp>().Get(player).Angle, 90.0f, 1e-3f);
    // Now 10 degrees off: no further swing.
    Frame();
    Frame();
    EXPECT_EQ(Swings(), 0u);
    // Switched off, nothing swings.
    config.cameraRotationEnabled = false;
    // From a bias of 90 to a heading of -80 is -170, far beyond the limit, so only the switch can
    // hold the swing back. Changing the config after Init works because the systems read the
    // injected object itself.
    carObject->GetTransform().SetRotation(Host::Euler(0.0f, -80.0f, 0.0f));
    Frame();
    EXPECT_EQ(Swings(), 0u);
}

TEST_F(CameraRigFixture, GettingInMakesTheCarCameraLiveAndInAndOutTogetherLeaveItOff) {
    struct Case {
        bool in, out;
        int priority;
    };
    for (const Case c : {Case{true, false, 100}, Case{false, true, 0}, Case{true, true, 0}}) {
        // 7 is neither of the expected priorities, so a system that left the value alone would
        // fail each case.
        carCamera->Priority = 7;
        if (c.in) bus.NewEventSingleton<InCarEvent>();
        if (c.out) bus.NewEventSingleton<OutCarEvent>();
        Frame();
        EXPECT_EQ(carCamera->Priority, c.priority) << c.in << c.out;
        // Both events are removed by hand, raised or not, so that the next case starts with
        // neither.
        bus.DestroyEventSingleton<InCarEvent>();
        bus.DestroyEventSingleton<OutCarEvent>();
    }
}

TEST_F(CameraRigFixture, TheCarBeingBrokenIntoIsWhatTheCarCameraWatches) {
    world.GetPool<CarTheftProcessComp>().Add(player).PackedCarEntity = world.PackEntity(car);
    Frame();
    EXPECT_EQ(carCamera->Follow.Get(), carObject);
    EXPECT_EQ(carCamera->LookAt.Get(), carObject);
}

// A driver's reference direction is the car camera's heading, a walker's
// the player camera's; a camera looking straight down gives none.
TEST_F(CameraRigFixture, DirectionComesFromTheCarCameraInACar) {
    // Yaw 90 faces +x and yaw -90 faces -x, so the sign of Direction.x tells which camera was
    // used.
    playerCamera->GetTransform().SetRotation(Host::Euler(0.0f, 90.0f, 0.0f));
    carCamera->GetTransform().SetRotation(Host::Euler(0.0f, -90.0f, 0.0f));
    Frame();
    const auto& directions = world.GetPool<CameraDirectionComp>();
    EXPECT_NEAR(directions.Get(player).Angle, 90.0f, 1e-3f);
    EXPECT_NEAR(directions.Get(player).Direction.x, 1.0f, 1e-5f);
    Seat();
    Frame();
    EXPECT_NEAR(directions.Get(player).Angle, -90.0f, 1e-3f);
    EXPECT_NEAR(directions.Get(player).Direction.x, -1.0f, 1e-5f);
    carCamera->GetTransform().SetRotation(Host::Euler(90.0f, 0.0f, 0.0f)); // straight down
    Frame();
    // Looking straight down leaves only rounding noise in the level part of the forward vector.
    // The result must be exactly zero, not that noise scaled up to a unit direction.
    EXPECT_EQ(directions.Get(player).Direction, Vector3(0.0f));
    const CameraDirectionComp down = CameraDirectionSystem::FromForward(Vector3(0, -1, 0));
    EXPECT_EQ(down.Direction, Vector3(0.0f));
    EXPECT_EQ(down.Angle, 0.0f);
}
