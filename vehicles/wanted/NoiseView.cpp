/*
 * Scales each image that is present to twice its radius, so a radius of 4 m gives a scale of 8.
 */
#include "vehicles/wanted/NoiseView.h"

#include "host/scene/SceneObject.h"

namespace Kestrine {

void NoiseView::UpdateVisuals(float radius, float mergeRadius) {
    if (Host::Image* first = image1.Get()) first->Object().GetTransform().SetLocalScale(Host::Vector3(2.0f * radius));
    if (Host::Image* second = image2.Get())
        second->Object().GetTransform().SetLocalScale(Host::Vector3(2.0f * mergeRadius));
}

} // namespace Kestrine
