// Handing a car between the traffic package and its own drive (PlayerCar),
// in one place, so that a system which takes a car from traffic also stops
// the traffic driving it, and one which gives it back switches it all back.
#pragma once

namespace Host {
class TrafficControl;
} // namespace Host

namespace Kestrine {

struct CarComp;

// The traffic drives the car: it has a traffic vehicle, enabled and driven.
bool DrivenByTraffic(const CarComp& car);
// The traffic stops driving the car and its vehicle is disabled; PlayerCar
// drives it on the controlled wheels.
void TakeFromTraffic(CarComp& car, Host::TrafficControl& traffic);
// Only if the car still has a traffic vehicle (false without one): the
// traffic drives it on from where it stands and PlayerCar lets it go.
bool GiveBackToTraffic(CarComp& car, Host::TrafficControl& traffic);

} // namespace Kestrine
