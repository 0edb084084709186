// Registration of the designer tween for content.
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterTween(BehaviourRegistry& registry);

} // namespace Host
