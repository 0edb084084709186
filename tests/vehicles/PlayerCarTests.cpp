/*
 * Drives a player car through a headless engine with real physics and checks its motion, sounds
 * and effects. The base fixture assembles the car from a body, a box and four wheel colliders, and
 * the tests set the stick, let simulated seconds pass and read position, speed or drag. A second
 * fixture attaches a sound recorder before it builds the same car, then adds a lamp, a body mesh
 * and smoke. Its tests compare the recorded calls, so they clear the recorder before a step whose
 * sounds they want to see alone.
 */
#include "core/bridge/MonoLink.h"
#include "host/audio/RecordingAudio.h"
#include "host/physics/BoxCollider.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/Rigidbody.h"
#include "host/physics/WheelCollider.h"
#include "host/render/MeshRenderer.h"
#include "host/render/ParticleSystem.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/VehicleLights.h"
#include "vehicles/car/PlayerCar.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace Kestrine;
using namespace Host;

namespace {

// A box car on two axles (front steers, rear drives) over a wide floor.
struct PlayerCarFixture : ::testing::Test {
    // The order of these members matters: the physics is built on the engine and the scene
    // reference is taken from it, so the engine has to be constructed first and destroyed last.
    Engine engine;
    PhysicsScene physics{engine};
    Scene& scene = engine.GetScene();
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    PlayerCar* drive = nullptr;
    std::array<SceneObject*, 4> visible{};

    void SetUp() override {
        SceneObject& floor = scene.CreateObject("Floor");
        // The box is 1 thick and centred at -0.5, which puts the floor's surface at height 0.
        floor.GetTransform().SetPosition(Vector3(0, -0.5f, 0));
        floor.AddBehaviour<BoxCollider>().SetSize(Vector3(600, 1, 600));
        // The car is created inactive and activated at the end of the setup, so its drive comes
        // alive with wheels, curves and limits already in place.
        car = &scene.CreateObject("Car", nullptr, false);
        car->GetTransform().SetPosition(Vector3(0, 0.7f, 0));
        body = &car->AddBehaviour<Rigidbody>();
        body->SetMass(1000.0f);
        car->AddBehaviour<BoxCollider>().SetSize(Vector3(1.8f, 0.5f, 4.0f));
        SceneObject& centre = scene.CreateObject("centerOfMass", car);
        centre.GetTransform().SetLocalPosition(Vector3(0, -0.3f, 0));
        SceneObject& control = scene.CreateObject("wheelsControl", car);
        drive = &car->AddBehaviour<PlayerCar>();
        // Order is left front, right front, left rear, right rear, with forward along positive z.
        // The axles below pick their wheels by these indices, so reordering the points would mix
        // up steering and driving wheels.
        const std::array<Vector3, 4> at = {Vector3(-0.8f, -0.1f, 1.4f), Vector3(0.8f, -0.1f, 1.4f),
                                           Vector3(-0.8f, -0.1f, -1.4f), Vector3(0.8f, -0.1f, -1.4f)};
        std::array<WheelCollider*, 4> wheels{};
        for (size_t i = 0; i < at.size(); ++i) {
            SceneObject& w = scene.CreateObject("Wheel", &control);
            w.GetTransform().SetLocalPosition(at[i]);
            wheels[i] = &w.AddBehaviour<WheelCollider>();
            wheels[i]->SetSuspensionDistance(0.3f);
            visible[i] = &scene.CreateObject("Visible", &w);
        }
        drive->axleInfos = {AxleInfo{HandleOf(*wheels[0]), HandleOf(*wheels[1]), 0.25f, false, true},
                            AxleInfo{HandleOf(*wheels[2]), HandleOf(*wheels[3]), 0.25f, true, false}};
        drive->centerOfMass = centre.Handle();
        drive->maxMotorTorque = 600.0f;
        drive->maxSteeringAngle = 30.0f;
        drive->brakeTime = 1.0f;
        drive->maxBrakeForce = 3000.0f;
        drive->forceBrakeDrag = 1.0f;
        drive->wheelSubsteps = 12;
        // The curves are flat: boost, drift and additional steering add nothing, and the speed
        // multipliers stay at 1. That leaves plain motor, brake and steering to explain what the
        // tests measure.
        drive->boostTorque = Curve::Constant(-100.0f, 100.0f, 0.0f);
        drive->driftForceFactor = Curve::Constant(-100.0f, 100.0f, 0.0f);
        drive->additionalSteeringForce = Curve::Constant(0.0f, 100.0f, 0.0f);
        drive->SpeedSteeringMultiplier = {Curve::Constant(0.0f, 1.0f, 1.0f), Curve::Constant(0.0f, 1.0f, 1.0f), 0, 1};
        drive->BackWasdAngleLimit = 120.0f;
        car->SetActive(true);
    }
    // Counts 60 frames to a second and cuts off a fraction of a frame, so 2.5 s run 150 frames.
    void Seconds(float s) { engine.RunHeadless(static_cast<int>(s * 60.0f)); }
    float Z() const { return car->GetTransform().Position().z; }
};

} // namespace

TEST_F(PlayerCarFixture, DrivesUpTheStickCoastsToAStopAndHoldsForcedStops) {
    // Gives the car time to settle on its suspension before it is driven, as it starts slightly
    // above its resting height.
    Seconds(1.0f);
    EXPECT_EQ(body->CenterOfMass(), Vector3(0, -0.3f, 0));
    drive->InputVector = Vector2(0, 1);
    Seconds(4.0f);
    const float top = drive->CurrentSpeed();
    EXPECT_GT(top, 30.0f); // km/h
    EXPECT_GT(Z(), 15.0f);
    EXPECT_NEAR(car->GetTransform().Position().x, 0.0f, 0.3f);
    // The visible wheel sits on its collider's pose.
    EXPECT_NEAR(visible[2]->GetTransform().Position().y, 0.35f, 0.05f);
    drive->InputVector = Vector2(0, 0);
    // Taken at the moment of release, so the later comparison measures the coasting alone.
    const float released = Z();
    Seconds(6.0f);
    EXPECT_LT(drive->CurrentSpeed(), 1.0f);
    EXPECT_GT(Z(), released + 2.0f); // the ramp lets it roll on a while
    // Held still for 3 s with the stick forward, then off again.
    drive->StopCarForced(3.0f);
    drive->InputVector = Vector2(0, 1);
    const float held = Z();
    Seconds(2.5f);
    // Looked at 2.5 s into the 3 s hold, with the stick already forward: the car must not have
    // moved, and the body carries the drag set in forceBrakeDrag.
    EXPECT_NEAR(Z(), held, 0.1f);
    EXPECT_EQ(body->Drag(), 1.0f);
    // Now 4.5 s have passed since the stop was forced, so the car has had about 1.5 s to pull
    // away, and the drag must be back at 0.
    Seconds(2.0f);
    EXPECT_GT(Z(), held + 1.0f);
    EXPECT_EQ(body->Drag(), 0.0f);
}

TEST_F(PlayerCarFixture, StickBehindAtRestReversesAndTurns) {
    Seconds(1.0f);
    // The stick points almost straight back, about 177 degrees from forward and so well past the
    // limit of 120 set in the fixture. The small sideways part is there to steer.
    drive->InputVector = Vector2(0.05f, -1.0f);
    Seconds(2.0f);
    EXPECT_LT(Z(), -1.0f);
    EXPECT_TRUE(drive->reverse);
    EXPECT_GT(std::abs(car->GetTransform().EulerAngles().y - 180.0f), 5.0f);
}

namespace {

// The car of the fixture with its sounds recorded, a lamp, a highlighted
// body and skid smoke.
struct SoundingCarFixture : PlayerCarFixture {
    RecordingAudio sounds;
    SceneObject* lamp = nullptr;
    SceneObject* shell = nullptr;
    ParticleSystem* smoke = nullptr;
    void SetUp() override {
        // Has to come before the base setup, which activates the car: sounds posted by that first
        // enabling would otherwise be missed.
        sounds.Attach(engine);
        PlayerCarFixture::SetUp();
        // The lamp is created active, so finding it off later shows that the car's lights switched
        // it off.
        lamp = &scene.CreateObject("Brake", car);
        lamp->AddBehaviour<MeshRenderer>();
        VehicleLights& lights = car->AddBehaviour<VehicleLights>();
        lights.brakeLights = {lamp->Handle()};
        shell = &scene.CreateObject("Body", car);
        shell->AddBehaviour<MeshRenderer>();
        drive->highlightEffect = shell->Handle();
        // The smoke starts inactive, so a skid that must not smoke can be told from one that does.
        SceneObject& smokeObject = scene.CreateObject("SkidSmoke", car, false);
        smoke = &smokeObject.AddBehaviour<ParticleSystem>();
        drive->SetSkidSmoke(HandleOf(*smoke));
    }
    std::vector<uint32_t> Events() const {
        std::vector<uint32_t> ids;
        // Keeps the ids in the order they were posted, which lets a test compare whole sequences
        // and not just counts.
        for (const auto& call : sounds.CallsOf(RecordingAudio::Kind::PostEvent)) ids.push_back(call.id);
        return ids;
    }
    // The value last given to a switch group or a game parameter; 0: none.
    uint32_t SwitchOf(std::string_view group) const {
        // Later calls overwrite earlier ones, so the loop ends with the group's latest value.
        uint32_t value = 0;
        for (const auto& call : sounds.CallsOf(RecordingAudio::Kind::SetSwitch))
            if (call.group == AudioId(group)) value = call.id;
        return value;
    }
    float ParameterOf(std::string_view name) const {
        float value = 0.0f;
        for (const auto& call : sounds.CallsOf(RecordingAudio::Kind::SetGameParameter))
            if (call.id == AudioId(name)) value = call.value;
        return value;
    }
};

} // namespace

TEST_F(SoundingCarFixture, EnablingStartingAndDisablingPostTheirSoundsInOrder) {
    Seconds(0.1f);
    // The enable steps, then the start steps after them.
    const std::vector<uint32_t> started = {AudioId("CAR_ENGINE_NPC_STOP"), AudioId("CAR_ENGINE_START"),
                                           AudioId("CAR_STEERING_START"), AudioId("CAR_ENGINE_NPC_START")};
    EXPECT_EQ(Events(), started);
    EXPECT_EQ(sounds.StateOf(AudioId("ST_PLAYER_LOCATION")), AudioId("PLAYER_LOCATION_CAR"));
    // Drops the starting sounds, so that the next comparison holds just what the disabling posts.
    // No frame runs in between, so those sounds have to come at once.
    sounds.Clear();
    drive->SetEnabled(false);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{AudioId("CAR_ENGINE_STOP"), AudioId("CAR_STEERING_STOP")}));
    EXPECT_EQ(sounds.StateOf(AudioId("ST_PLAYER_LOCATION")), AudioId("PLAYER_LOCATION_OUTSIDE"));
    drive->SetEnabled(true);
    // Runs frames after the second enabling, so that a start step wrongly repeated would have time
    // to show up.
    Seconds(0.1f);
    EXPECT_EQ(sounds.PostCount("CAR_ENGINE_NPC_START"), 0) << "the start steps run once";
    EXPECT_EQ(sounds.PostCount("CAR_ENGINE_START"), 1) << "every enabling starts the engine";
}

// A hit sounds from 10 km/h (a tenth of MaxSpeed) on, its surface told by
// the other object's layer, else by its height (below 0: the road). A
// disabled car (driven by traffic) still sounds its hits.
TEST_F(SoundingCarFixture, CollisionSoundsFromTenKilometresAnHourWithTheSurfaceByLayer) {
    struct Case {
        // With the extra 0.1, a speed of 2.4 gives 2.5 * 3.6 = 9 km/h and stays silent, while 2.7
        // gives 2.8 * 3.6 = 10.08 km/h and just sounds.
        float speed; // m/s; the car's speed counts 0.1 more
        int layer;
        float y;
        bool enabled;
        const char* surface; // nullptr: no sound
    };
    const Case cases[] = {
        {2.4f, 14, 1.0f, true, nullptr}, // 9 km/h
        {2.7f, 14, 1.0f, true, "COLLISION_SURFACE_NPC"},
        {2.7f, 9, 1.0f, true, "COLLISION_SURFACE_TRAFFIC"},
        {5.0f, 0, 1.0f, true, "COLLISION_SURFACE_OBSTACLE"},
        {5.0f, 16, -0.5f, true, "COLLISION_SURFACE_ROAD"},
        {5.0f, 9, 1.0f, false, "COLLISION_SURFACE_TRAFFIC"},
    };
    Seconds(0.5f);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " m/s on layer " + std::to_string(c.layer));
        SceneObject& other = scene.CreateObject("Other");
        other.SetLayer(c.layer);
        // Stands well away from the car, so no real contact adds a sound. The hit is handed to the
        // car by hand below, and the other object is known to it by the collider's id alone.
        other.GetTransform().SetPosition(Vector3(30, c.y, 30));
        BoxCollider& box = other.AddBehaviour<BoxCollider>();
        drive->SetEnabled(c.enabled);
        body->SetVelocity(Vector3(0, 0, c.speed));
        // One short frame lets the car take in the new velocity before the hit is reported.
        engine.RunFrame(0.02);
        // Must follow the enabling and the frame, since both can post sounds of their own.
        sounds.Clear();
        Collision hit;
        hit.collider = box.InstanceId();
        drive->OnCollisionEnter(hit);
        EXPECT_EQ(sounds.PostCount("CAR_COLLISION"), c.surface ? 1 : 0);
        if (c.surface) {
            EXPECT_EQ(SwitchOf("SW_COLLISION_SURFACE"), AudioId(c.surface));
            // The force is the speed as a share of 100 km/h: 5 m/s counts as 5.1 * 3.6 = 18.36
            // km/h and gives about 0.18.
            EXPECT_NEAR(ParameterOf("RTPC_COLLISION_FORCE"), (c.speed + 0.1f) * 3.6f / 100.0f, 0.01f);
        }
        scene.Destroy(other);
    }
}

TEST_F(SoundingCarFixture, BrakeLampsHighlightAndSkidSmokeFollowTheCar) {
    Seconds(0.5f);
    EXPECT_FALSE(lamp->ActiveSelf()) << "lamps start unlit and off";
    drive->InputVector = Vector2(0, 1);
    Seconds(2.0f);
    // Stick behind at speed with no drift: it brakes.
    drive->InputVector = Vector2(0, -1);
    // Noted before braking starts, so only posts from the next 12 frames count. Asking for 10
    // leaves room for a frame or two until the brake takes hold.
    const int64_t braking = sounds.PostCount("CAR_BRAKE");
    Seconds(0.2f);
    EXPECT_TRUE(drive->brake);
    EXPECT_TRUE(lamp->ActiveSelf());
    EXPECT_GE(sounds.PostCount("CAR_BRAKE") - braking, 10) << "posted every frame while braking";
    drive->InputVector = Vector2(0, 0);

    // The highlight shows on the mesh that highlightEffect points to, and no frame is run: the
    // outline has to change within the call.
    drive->SetHighlight(true);
    EXPECT_TRUE(shell->GetBehaviour<MeshRenderer>()->outline);
    drive->SetHighlight(false);
    EXPECT_FALSE(shell->GetBehaviour<MeshRenderer>()->outline);

    // A skid smokes only the player's car, for half a second.
    drive->OnAddSkid();
    EXPECT_FALSE(smoke->Object().ActiveSelf());
    drive->IsPlayerCar = true;
    drive->OnAddSkid();
    EXPECT_TRUE(smoke->Object().ActiveSelf());
    EXPECT_TRUE(smoke->IsEmitting());
    // Longer than the half second of smoke, so the emission must have ended by itself without
    // another call.
    Seconds(0.7f);
    EXPECT_FALSE(smoke->IsEmitting());
}
