// The behaviours the user interface brings to content, by type name.
#pragma once

namespace Host {
class BehaviourRegistry;
}

namespace Kestrine {

void RegisterUI(Host::BehaviourRegistry& registry);

} // namespace Kestrine
