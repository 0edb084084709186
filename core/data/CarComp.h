// The car component, declared here because the voxel destruction systems
// damage a car's body beside the characters and vehicles that read the rest.
#pragma once

#include "host/scene/Fields.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Host {
class ImpulseSource;
class MeshRenderer;
class Rigidbody;
class TrafficVehicle;
} // namespace Host

namespace Kestrine {

class PlayerCar; // vehicles/: the driving physics of a car

// What a car-reception order asks for.
enum class CarModel { Undefined = 0, Car = 1 };
enum class CarColor { Undefined = 0, White = 1 };

// One per car entity, authored on the car template by CarLink.
struct CarComp {
    bool open = false;  // unlocked
    bool empty = false; // no driver
    int requiredLevel = 0;
    float theftTime = 0;
    bool showTheftSpeedup = false;
    int prefabIndex = 0; // in GameConfig.carPrefabs; saved with the player's last car
    CarModel model = CarModel::Undefined;
    CarColor color = CarColor::Undefined;
    Host::ComponentHandle<PlayerCar> car;
    Host::ComponentHandle<Host::TrafficVehicle> trafficCar; // null once the car left traffic for good
    Host::ComponentHandle<Host::Rigidbody> rigidbody;
    Host::ObjectHandle carHolder;          // the visible hierarchy
    Host::ObjectHandle destructableVoxels; // the car body object whose DestructableVoxels hits damage
    Host::ObjectHandle wheels;             // shown while traffic drives the car
    Host::ObjectHandle wheelsControl;      // the wheel colliders PlayerCar drives
    Host::ObjectHandle explosion;
    Host::ObjectHandle smoke;
    Host::ObjectHandle fire;
    Host::ObjectHandle disappearVfx;
    Host::ObjectHandle speedVfx; // on while the player drives
    Host::ObjectHandle wheelsSmokeVfx;
    std::vector<Host::ObjectHandle> exhausts;                                 // on while driven
    Host::ComponentHandle<Host::ImpulseSource> impulseSource;                 // the camera shake of its explosion
    std::vector<Host::ComponentHandle<Host::MeshRenderer>> bodyMeshRenderers; // take the burnt look
    Host::ObjectHandle flashLight;                                            // the police light bar
    bool hasFlashLight = false;

    template <class V>
    void Fields(V& v) {
        v("open", open);
        v("empty", empty);
        v("requiredLevel", requiredLevel);
        v("theftTime", theftTime);
        v("showTheftSpeedup", showTheftSpeedup);
        v("prefabIndex", prefabIndex);
        v("model", model);
        v("color", color);
        v("car", car);
        v("trafficCar", trafficCar);
        v("rigidbody", rigidbody);
        v("carHolder", carHolder);
        v("destructableVoxels", destructableVoxels);
        v("wheels", wheels);
        v("wheelsControl", wheelsControl);
        v("explosion", explosion);
        v("smoke", smoke);
        v("fire", fire);
        v("disappearVfx", disappearVfx);
        v("speedVfx", speedVfx);
        v("wheelsSmokeVfx", wheelsSmokeVfx);
        v("exhausts", exhausts);
        v("impulseSource", impulseSource);
        v("bodyMeshRenderers", bodyMeshRenderers);
        v("flashLight", flashLight);
        v("hasFlashLight", hasFlashLight);
    }
};

} // namespace Kestrine

template <>
struct Host::EnumNames<Kestrine::CarModel> {
    using E = Kestrine::CarModel;
    static constexpr Host::EnumName<E> Values[] = {{E::Undefined, "Undefined"}, {E::Car, "Car"}};
};

template <>
struct Host::EnumNames<Kestrine::CarColor> {
    using E = Kestrine::CarColor;
    static constexpr Host::EnumName<E> Values[] = {{E::Undefined, "Undefined"}, {E::White, "White"}};
};
