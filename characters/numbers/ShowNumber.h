// Shows a number in the world: a new entity holds the value, and a spawn
// request for the template binds the spawned object to it, whose
// NumberViewLink gives it the view. The value is shown by the first number
// system that finds both (ShowPendingNumbers).
#pragma once

#include "host/ecs/Systems.h"
#include "host/math/Math.h"

namespace Host {
class Resources;
}

namespace Kestrine {

// Nothing when the template path is empty or names no template.
void ShowNumber(Host::Ecs::World& world, Host::Resources* resources, const std::string& templatePath, float number,
                const Host::Vector3& at);

void ShowPendingNumbers(Host::Ecs::World& world, Host::Ecs::Filter& pending);

} // namespace Kestrine
