// The scripted drive of the demo, through the game's own composition: the
// player is seated in the police car parked in the centre street as a
// successful theft seats him, and content/Input/DriveDownTheStreet.txt
// plays through the scripted stick. The run prints what it measured.
#include "core/camera/CameraRig.h"
#include "core/runner/ServiceLocator.h"
#include "host/audio/RecordingAudio.h"
#include "host/camera/CameraBrain.h"
#include "host/scene/Scene.h"
#include "tests/support/EmptyLanes.h"
#include "tests/support/SeatInCar.h"
#include "tests/support/StartScene.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

using namespace Kestrine;

namespace {

constexpr const char* kCarSounds[] = {"CAR_ENGINE_NPC_START", "CAR_ENGINE_START", "CAR_STEERING_START", "CAR_BRAKE",
                                      "CAR_COLLISION"};

struct DriveRecord {
    float startZ = 0, forwardZ = 0, topSpeed = 0;
    Host::Vector3 releasedAt{0.0f};
    float stoppedAfter = -1; // metres from letting go to rest
    int swingSections = 0, sections = 0;
    uint32_t location = 0; // the sound state at the end of the drive
    bool turnedRound = false, reversed = false, carCameraLive = false, stayedInTheStreet = true;
};

} // namespace

TEST(DriveDownTheStreet, ThePoliceCarDrivesDriftsTurnsStopsAndReverses) {
    std::map<std::string, int64_t> posted; // the car's sound events by name
    DriveRecord r;
    Testing::WithStartScene(
        [&](Host::AppContext& app) {
            // The headless game records its sounds.
            auto* sounds = dynamic_cast<Host::RecordingAudio*>(Host::Audio::Find(app.engine.GetScene()));
            ASSERT_NE(sounds, nullptr) << "the headless game records no sound";
            Host::Scene& scene = app.engine.GetScene();
            Host::SceneObject* carObject = scene.FindObject("Parked Police 6");
            ASSERT_NE(carObject, nullptr);
            ASSERT_EQ(Testing::SeatPlayerInCar(*carObject), "");
            // The drive is not about traffic: the whole city's lanes are emptied
            // at once, else its cars cross in front of the police car and come
            // down the lane it drives up.
            Host::Ecs::World* world = nullptr;
            ASSERT_TRUE(ServiceLocator::TryGet(world) && world);
            Testing::EmptyTheLanes(*world, Host::Vector3(0.0f), 100.0f);
            PlayerCar& car = *carObject->GetBehaviour<PlayerCar>();
            const Skidmarks* marks = scene.FindFirst<Skidmarks>();
            ASSERT_NE(marks, nullptr);
            CameraRig* rig = nullptr;
            ServiceLocator::TryGet(rig);
            const Host::Transform& t = carObject->GetTransform();
            r.startZ = t.Position().z;
            int lastMark = marks->MarkIndex();
            bool released = false;
            while (app.engine.GetTime().RealTimeSinceStart() < 18.5) {
                app.engine.RunFrame(Host::Engine::kDefaultHeadlessDelta);
                const double now = app.engine.GetTime().RealTimeSinceStart();
                const int laid = (marks->MarkIndex() - lastMark + Skidmarks::MAX_MARKS) % Skidmarks::MAX_MARKS;
                lastMark = marks->MarkIndex();
                r.sections += laid;
                if (now >= 8.0 && now < 9.0) r.swingSections += laid;
                r.topSpeed = std::max(r.topSpeed, car.CurrentSpeed());
                if (now < 8.0) r.forwardZ = t.Position().z;
                if (std::abs(t.Position().x) > 6.5f) r.stayedInTheStreet = false;
                if (now >= 9.0 && !released) {
                    released = true;
                    r.releasedAt = t.Position();
                }
                if (released && r.stoppedAfter < 0 && car.CurrentSpeed() < 1.0f && now < 15.0)
                    r.stoppedAfter = Host::Distance(t.Position(), r.releasedAt);
                if (now > 8.0 && now < 15.0 && t.Forward().z < -0.7f) r.turnedRound = true;
                if (now > 15.5 && now < 17.0 && car.reverse) r.reversed = true;
                if (rig && rig->Brain.Get() && rig->CarCamera.Get() &&
                    rig->Brain.Get()->ActiveVirtualCamera() == rig->CarCamera.Get())
                    r.carCameraLive = true;
            }
            r.location = sounds->StateOf(Host::AudioId("ST_PLAYER_LOCATION"));
            for (const char* name : kCarSounds) posted[name] = sounds->PostCount(name);
        },
        {"--seed", "1", "--input-script", std::string(KESTRINE_CONTENT_DIR) + "/Input/DriveDownTheStreet.txt"});

    std::printf("Drive: %.1f m up the centre street, top speed %.0f km/h, stopped %.1f m after letting go\n",
                r.forwardZ - r.startZ, r.topSpeed, r.stoppedAfter);
    std::printf("Skid marks: %d sections in the swing, %d in all; turned round %s, reversed %s, car camera %s\n",
                r.swingSections, r.sections, r.turnedRound ? "yes" : "no", r.reversed ? "yes" : "no",
                r.carCameraLive ? "live" : "not live");
    std::printf("Sounds:");
    for (const char* name : kCarSounds) std::printf(" %s %lld", name, static_cast<long long>(posted[name]));
    std::printf("\n");

    EXPECT_GT(r.forwardZ - r.startZ, 25.0f);
    EXPECT_GT(r.topSpeed, 30.0f);
    EXPECT_LT(r.topSpeed, 160.0f);
    EXPECT_GE(r.stoppedAfter, 0.0f) << "the car did not come to rest after letting go";
    EXPECT_LT(r.stoppedAfter, 30.0f);
    EXPECT_GT(r.swingSections, 0) << "no skid marks in the swing";
    EXPECT_TRUE(r.turnedRound);
    EXPECT_TRUE(r.reversed);
    EXPECT_TRUE(r.carCameraLive);
    EXPECT_TRUE(r.stayedInTheStreet);
    EXPECT_EQ(posted["CAR_ENGINE_START"], 1);
    EXPECT_EQ(posted["CAR_STEERING_START"], 1);
    EXPECT_EQ(posted["CAR_ENGINE_NPC_START"], 1);
    EXPECT_GT(posted["CAR_BRAKE"], 0) << "reversing from rest brakes first";
    EXPECT_EQ(r.location, Host::AudioId("PLAYER_LOCATION_CAR"));
}
