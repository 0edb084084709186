// What the game asks of the traffic package about one car: stop driving it
// (someone takes it over), continue driving it (it goes back) and remove
// it (it leaves traffic, kept for reuse). The
// traffic simulation implements it; StillTraffic is the one we have until
// then, whose cars stand where they are.
#pragma once

namespace Host {

class SceneObject;
class TrafficVehicle;

class TrafficControl {
public:
    virtual ~TrafficControl() = default;
    virtual void StopDriving(TrafficVehicle& vehicle) = 0;
    virtual void ContinueDriving(TrafficVehicle& vehicle) = 0;
    // False when the package did not make the car (it is left as it is).
    virtual bool RemoveVehicle(SceneObject& car) = 0;
};

// Traffic of standing cars: stop and continue only mark the car.
class StillTraffic final : public TrafficControl {
public:
    void StopDriving(TrafficVehicle& vehicle) override;
    void ContinueDriving(TrafficVehicle& vehicle) override;
    bool RemoveVehicle(SceneObject&) override { return false; }
};

} // namespace Host
