// Links of the shared character components that designers set on templates.
#pragma once

#include "characters/shared/CharacterComps.h"
#include "core/bridge/MonoLink.h"
#include "host/physics/Rigidbody.h" // the ragdoll's main body, read from templates

namespace Kestrine {

class RagDollLink : public MonoLink<RagDollComp> {};
class CanDestructLink : public MonoLink<CanDestructComp> {};
class KeepLoadedLink : public MonoLink<KeepLoadedComp> {};

} // namespace Kestrine
