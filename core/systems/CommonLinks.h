// Links of the common entity components.
#pragma once

#include "core/bridge/MonoLink.h"
#include "core/systems/ObjectRequestComps.h"

namespace Kestrine {

class HumanLink : public MonoLink<HumanComp> {};
class WorldCompLink : public MonoLink<WorldComp> {};
class RemoveMeshCollidersLink : public MonoLink<RemoveMeshCollidersComp> {};

} // namespace Kestrine
