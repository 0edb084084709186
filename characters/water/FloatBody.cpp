/*
 * Each physics step pushes the body up at every submerged float point and counts those points. The
 * count drives the Underwater flag, and drag is switched only when that flag changes.
 */
#include "characters/water/FloatBody.h"

#include "core/bridge/MonoLink.h"
#include "host/physics/Rigidbody.h"
#include "host/scene/SceneObject.h"

#include <cmath>

namespace Kestrine {

void FloatBody::Start() {
    if (Host::Rigidbody* body = Object().GetBehaviour<Host::Rigidbody>()) Rb = HandleOf(*body);
}

void FloatBody::SwitchDrag(bool water) {
    Host::Rigidbody* body = Rb.Get();
    if (!body) return;
    body->SetDrag(water ? UnderWaterDrag : AirDrag);
    body->SetAngularDrag(water ? UnderWaterAngularDrag : AirAngularDrag);
}

void FloatBody::FixedUpdate() {
    Host::Rigidbody* body = Rb.Get();
    if (!body) return;
    FloatersUnderWater = 0;
    for (const Host::ObjectHandle& handle : Floaters) {
        const Host::SceneObject* floater = handle.Get();
        if (!floater) continue;
        const Host::Vector3 at = floater->GetTransform().Position();
        // Negative below the surface; a point exactly at WaterHeight counts as out of the water.
        const float depth = at.y - WaterHeight;
        if (depth >= 0.0f) continue;
        // The push grows with depth: 0.5 under with a power of 15 gives 7.5. Applied at the point
        // rather than the center, it also turns a tilted body.
        body->AddForceAtPosition(Host::Vector3(0.0f, FloatingPower * std::fabs(depth), 0.0f), at,
                                 Host::ForceMode::Force);
        ++FloatersUnderWater;
        if (!Underwater) {
            Underwater = true;
            SwitchDrag(true);
        }
    }
    if (Underwater && FloatersUnderWater == 0) {
        Underwater = false;
        SwitchDrag(false);
    }
}

} // namespace Kestrine
