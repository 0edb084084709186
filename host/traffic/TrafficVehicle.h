// The traffic package's driver of one car, on the car's scene object.
// Enabled while traffic may drive the car, disabled when someone else took
// it over (SetEnabled / Enabled), destroyed when the car leaves traffic for
// good. Until the traffic simulation arrives a traffic car stands still:
// traffic "driving" it means only that it is left where it is.
#pragma once

#include "host/scene/Behaviour.h"

namespace Host {

class TrafficVehicle : public Behaviour {
public:
    template <class V>
    void Fields(V&) {}

    // Traffic drives the car (TrafficControl stops and continues it).
    bool IsDriven() const { return _driven; }
    void SetDriven(bool driven) { _driven = driven; }

private:
    bool _driven = true;
};

} // namespace Host
