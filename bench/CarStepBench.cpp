// One fixed step of 12 cars on the demo streets: the city's ground and 12
// instances of the four car templates, each taken out of traffic and driven
// by its PlayerCar on its four wheel colliders, circling in its own stretch
// of street. The rival is the same 12 bodies with their wheels off, pushed
// along on their body colliders: what the wheels add to the step.
#include "characters/shared/CharacterComps.h"
#include "core/RegisterCore.h"
#include "core/bridge/MonoLink.h"
#include "host/content/Resources.h"
#include "host/physics/PhysicsScene.h"
#include "host/physics/RegisterPhysics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/RegisterRender.h"
#include "host/scene/Engine.h"
#include "host/scene/Scene.h"
#include "host/scene/SceneObject.h"
#include "host/traffic/RegisterTraffic.h"
#include "host/traffic/TrafficVehicle.h"
#include "vehicles/RegisterVehicles.h"
#include "vehicles/car/CarLinks.h"
#include "vehicles/car/PlayerCar.h"
#include "voxels/RegisterVoxels.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

using namespace Host;

namespace {

constexpr float kStep = 0.02f;

struct CarStreets {
    Engine engine;
    PhysicsScene physics{engine};
    BehaviourRegistry registry;
    std::unique_ptr<Resources> resources;
    std::vector<SceneObject*> cars;
    std::vector<Vector3> starts;

    explicit CarStreets(bool onWheels) {
        RegisterPhysics(registry);
        RegisterRenderBehaviours(registry);
        RegisterTrafficBehaviours(registry);
        Kestrine::RegisterCoreBehaviours(registry);
        Kestrine::RegisterVehicleBehaviours(registry);
        resources = std::make_unique<Resources>(engine.GetScene(), ContentRoot(KESTRINE_CONTENT_DIR), registry);
        VoxelEngine::RegisterVoxels(registry, *resources);
        InstallPhysicsContent(physics, *resources);
        Scene& scene = engine.GetScene();
        scene.Instantiate(*resources->LoadTemplate("Templates/City/Ground"));
        const std::array<const char*, 4> kinds = {"Police", "Sedan", "Taxi", "Van"};
        // Three cars up each of the four north-south streets' west lanes.
        const std::array<float, 4> streets = {-40.0f, 0.0f, 40.0f, 20.0f};
        for (int i = 0; i < 12; ++i) {
            SceneObject& car =
                scene.Instantiate(*resources->LoadTemplate(std::string("Templates/Voxels/Cars/") + kinds[i % 4]));
            const float x = streets[static_cast<size_t>(i / 3)] - 2.6f;
            const Vector3 at(x, 0.0f, -30.0f + 25.0f * static_cast<float>(i % 3));
            car.GetTransform().SetPosition(at);
            starts.push_back(at);
            cars.push_back(&car);
            auto* record = car.GetBehaviour<Kestrine::CarLink>();
            Rigidbody* body = car.GetBehaviour<Rigidbody>();
            body->SetKinematic(false);
            car.GetBehaviour<TrafficVehicle>()->SetEnabled(false);
            if (onWheels) {
                if (SceneObject* w = record->value.wheels.Get()) w->SetActive(false);
                if (SceneObject* w = record->value.wheelsControl.Get()) w->SetActive(true);
                Kestrine::PlayerCar* drive = car.GetBehaviour<Kestrine::PlayerCar>();
                drive->SetEnabled(true);
                drive->SpeedSteeringMultiplier = {Curve::Constant(0, 1, 1), Curve::Constant(0, 1, 1), 0, 1};
                drive->BackWasdAngleLimit = 120.0f;
            }
        }
        engine.GetTime().SetFixedDeltaTime(kStep);
        for (int i = 0; i < 50; ++i) engine.RunFrame(kStep); // settle on the springs
    }

    // Each car circles: the stick half right of its own heading.
    void Drive(bool onWheels) {
        for (SceneObject* car : cars) {
            if (onWheels) {
                Kestrine::PlayerCar* drive = car->GetBehaviour<Kestrine::PlayerCar>();
                drive->CameraDirection = car->GetTransform().Forward();
                drive->InputVector = Vector2(0.35f, 0.9f);
            } else {
                car->GetBehaviour<Rigidbody>()->AddForce(car->GetTransform().Forward() * 3000.0f);
                car->GetBehaviour<Rigidbody>()->AddTorque(Vector3(0, 1500, 0));
            }
        }
    }
    void Reset() {
        for (size_t i = 0; i < cars.size(); ++i) {
            Rigidbody* body = cars[i]->GetBehaviour<Rigidbody>();
            cars[i]->GetTransform().SetPosition(starts[i] + Vector3(0, 0.1f, 0));
            cars[i]->GetTransform().SetRotation(IdentityQuaternion());
            body->SetVelocity(Vector3(0.0f));
            body->SetAngularVelocity(Vector3(0.0f));
        }
    }
};

void Run(benchmark::State& state, bool onWheels) {
    CarStreets streets(onWheels);
    int steps = 0;
    for (auto _ : state) {
        streets.Drive(onWheels);
        streets.engine.RunFrame(kStep); // exactly one fixed step
        if (++steps % 600 == 0) {
            state.PauseTiming();
            streets.Reset();
            state.ResumeTiming();
        }
    }
}

void BM_TwelveCarsOnWheelColliders(benchmark::State& state) { Run(state, true); }
void BM_TwelveCarBodiesWithoutWheels(benchmark::State& state) { Run(state, false); }

} // namespace

BENCHMARK(BM_TwelveCarsOnWheelColliders)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwelveCarBodiesWithoutWheels)->Unit(benchmark::kMicrosecond);
