// Makes the render behaviours known to content by name: "MeshRenderer",
// "LineRenderer", "ParticleSystem", "RenderSettings".
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterRenderBehaviours(BehaviourRegistry& registry);

} // namespace Host
