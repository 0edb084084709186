// The camera behaviours of the core and the host cameras, for content.
#pragma once

namespace Host {
class BehaviourRegistry;
}

namespace Kestrine {

void RegisterCamera(Host::BehaviourRegistry& registry);

} // namespace Kestrine
