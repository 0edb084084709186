// What the game asks of the traffic package about one car: stop driving it
// (someone takes it over) and continue driving it (it goes back). The
// traffic simulation implements it; StillTraffic is the one we have until
// then, whose cars stand where they are.
#pragma once

namespace Host {

class TrafficVehicle;

class TrafficControl {
public:
    virtual ~TrafficControl() = default;
    virtual void StopDriving(TrafficVehicle& vehicle) = 0;
    virtual void ContinueDriving(TrafficVehicle& vehicle) = 0;
};

// Traffic of standing cars: stop and continue only mark the car.
class StillTraffic final : public TrafficControl {
public:
    void StopDriving(TrafficVehicle& vehicle) override;
    void ContinueDriving(TrafficVehicle& vehicle) override;
};

} // namespace Host
