// The host pieces the characters need in a running game, for the
// composition root: the input module (with a scripted input for headless
// runs, and the UI's raycast telling whether a touch is over an element),
// the animation module, loading of the scene's navigation meshes, and the
// end-of-run lines on the player and the walkers. A windowed backend feeds
// its events with Host::InputModule::Find(scene)->Input().Queue(...).
#pragma once

#include <string>

namespace Host {
class Engine;
class Resources;
} // namespace Host

namespace Kestrine {

struct EcsFrameOrder;

// False (logged) when the input script cannot be read.
bool InstallCharacterHost(Host::Engine& engine, Host::Resources& resources, const std::string& inputScript);
// Offers the systems what they take beyond the shared ten: the input
// module, the resources (templates, action sets) and the camera rig.
void OfferCharacterObjects(EcsFrameOrder& order, Host::Engine& engine, Host::Resources& resources);

} // namespace Kestrine
