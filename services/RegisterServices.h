// The behaviours the app services bring to content, by type name.
#pragma once

namespace Host {
class BehaviourRegistry;
}

namespace Kestrine {

void RegisterServices(Host::BehaviourRegistry& registry);

} // namespace Kestrine
