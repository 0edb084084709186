// A car's brake and reverse lamps: scene objects (each with its renderers)
// shown while their lights are on. Initialise makes every lamp's renderers
// unlit, so a lamp glows the same by day and by night, and switches all
// lamps off. SetBrakeLights / SetReverseLights take effect at the next
// UpdateLights, which the car calls every frame with its running time.
// Designer fields: "brakeLights", "reverseLights" (lists of objects).
#pragma once

#include "host/scene/Behaviour.h"
#include "host/scene/ObjectHandle.h"

#include <vector>

namespace Host {

class VehicleLights : public Behaviour {
public:
    std::vector<ObjectHandle> brakeLights;
    std::vector<ObjectHandle> reverseLights;

    template <class V>
    void Fields(V& v) {
        v("brakeLights", brakeLights);
        v("reverseLights", reverseLights);
    }

    void Initialise();
    void SetBrakeLights(bool on) { _brakeWanted = on; }
    void SetReverseLights(bool on) { _reverseWanted = on; }
    void UpdateLights(float time);

    bool BrakeLightsOn() const { return _brakeOn; }
    bool ReverseLightsOn() const { return _reverseOn; }
    float LastUpdate() const { return _lastUpdate; }

private:
    bool _brakeWanted = false;
    bool _reverseWanted = false;
    bool _brakeOn = false;
    bool _reverseOn = false;
    float _lastUpdate = 0.0f;
};

} // namespace Host
