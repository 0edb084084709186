/*
 * Implements stopping and continuing as a change of the vehicle's driven flag, with no movement.
 */
#include "host/traffic/TrafficControl.h"

#include "host/traffic/TrafficVehicle.h"

namespace Host {

void StillTraffic::StopDriving(TrafficVehicle& vehicle) { vehicle.SetDriven(false); }

void StillTraffic::ContinueDriving(TrafficVehicle& vehicle) { vehicle.SetDriven(true); }

} // namespace Host
