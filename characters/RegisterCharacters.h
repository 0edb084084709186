// What the characters subsystem brings: its systems by frame-order name and
// its behaviours and links by content type name.
#pragma once

namespace Host {
class BehaviourRegistry;
class StateMachineBehaviourRegistry;
} // namespace Host

namespace Kestrine {

class EcsSystemsRegistry;

void RegisterCharacterSystems(EcsSystemsRegistry& registry);
void RegisterCharacterBehaviours(Host::BehaviourRegistry& registry);

} // namespace Kestrine
