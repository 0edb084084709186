// Tags for designer references to resources the configs name but the core
// does not load itself (pictures, materials, input actions).
#pragma once

#include "host/content/ResourceRef.h"

namespace Host {
class InputActionAsset; // read by the input systems, not by the core
} // namespace Host

namespace Kestrine {

struct SpriteAsset;
struct MaterialAsset;
struct PhysicsMaterialAsset;
class LevelLightSettingsConfig; // the app services read it

using SpriteRef = Host::ResourceRef<SpriteAsset>;
using MaterialRef = Host::ResourceRef<MaterialAsset>;
using Host::TemplateRef;

} // namespace Kestrine
