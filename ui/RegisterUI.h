// The behaviours the user interface brings to content, by type name, with
// the UI toolkit's elements its window templates are made of.
#pragma once

namespace Host {
class BehaviourRegistry;
}

namespace Kestrine {

void RegisterUI(Host::BehaviourRegistry& registry);

} // namespace Kestrine
