// The camera behaviours of the core, with the host cameras the rig templates
// are made of, for content.
#pragma once

namespace Host {
class BehaviourRegistry;
}

namespace Kestrine {

void RegisterCamera(Host::BehaviourRegistry& registry);

} // namespace Kestrine
