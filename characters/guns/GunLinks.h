// Links of the gun components that designers set on templates.
#pragma once

#include "characters/guns/GunComps.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class LoadGunLink : public MonoLink<LoadGunComp> {};

} // namespace Kestrine
