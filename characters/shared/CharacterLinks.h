// Links of the shared character components that designers set on templates.
#pragma once

#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoLink.h"

namespace Kestrine {

class RagDollLink : public MonoLink<RagDollComp> {};

} // namespace Kestrine
