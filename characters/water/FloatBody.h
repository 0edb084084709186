// Lifts a floating object at its float points below a fixed water height,
// with water drag while any point is under and air drag otherwise.
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Host {
class Rigidbody;
}

namespace Kestrine {

class FloatBody : public Host::Behaviour {
public:
    std::vector<Host::ObjectHandle> Floaters;
    float UnderWaterDrag = 3;
    float UnderWaterAngularDrag = 1;
    float AirDrag = 0;
    float AirAngularDrag = 0.05f;
    float FloatingPower = 15;
    float WaterHeight = 0;

    template <class V>
    void Fields(V& v) {
        v("Floaters", Floaters);
        v("UnderWaterDrag", UnderWaterDrag);
        v("UnderWaterAngularDrag", UnderWaterAngularDrag);
        v("AirDrag", AirDrag);
        v("AirAngularDrag", AirAngularDrag);
        v("FloatingPower", FloatingPower);
        v("WaterHeight", WaterHeight);
    }

    void Start() override;
    void FixedUpdate() override;

    bool IsUnderwater() const { return Underwater; }
    int FloatersUnderWaterCount() const { return FloatersUnderWater; }

private:
    void SwitchDrag(bool water);

    Host::ComponentHandle<Host::Rigidbody> Rb;
    bool Underwater = false;
    int FloatersUnderWater = 0;
};

} // namespace Kestrine
