/*
 * Rebuilds the whole line from the current fields on each Draw: once at Start and again on each
 * SetRadius; changes to other fields show at the next Draw.
 */
#include "core/behaviours/RadiusRenderer.h"

#include "host/log/Log.h"
#include "host/render/LineRenderer.h"
#include "host/scene/SceneObject.h"

#include <cmath>
#include <numbers>

namespace Kestrine {

void RadiusRenderer::SetRadius(float newRadius) {
    radius = newRadius;
    Draw();
}

void RadiusRenderer::Draw() {
    Host::LineRenderer* line = Object().GetBehaviour<Host::LineRenderer>();
    if (!line) {
        Host::Log::Warning("RadiusRenderer on \"" + Object().Path() + "\" has no line renderer beside it");
        return;
    }
    line->startColor = line->endColor = color;
    line->startWidth = line->endWidth = width;
    line->useWorldSpace = false;
    line->SetPositionCount(numSegments + 1);
    // With 4 segments the step is a quarter turn, and the 5 points lie at 0, 90, 180, 270 and 360
    // degrees.
    const float step = 2.0f * std::numbers::pi_v<float> / static_cast<float>(numSegments);
    float angle = 0;
    for (int i = 0; i <= numSegments; ++i) {
        line->SetPosition(i, Host::Vector3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius));
        angle += step;
    }
}

} // namespace Kestrine
