// Registers the animation behaviours for content: "Animator".
#pragma once

namespace Host {

class BehaviourRegistry;

void RegisterAnim(BehaviourRegistry& registry);

} // namespace Host
