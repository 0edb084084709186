// Tags for designer references to resources the configs name but the core
// does not load itself (pictures, materials, input actions).
#pragma once

#include "host/content/ResourceRef.h"

namespace Kestrine {

struct SpriteAsset;
struct MaterialAsset;
struct PhysicsMaterialAsset;
struct InputActionAsset;

using SpriteRef = Host::ResourceRef<SpriteAsset>;
using MaterialRef = Host::ResourceRef<MaterialAsset>;
using Host::TemplateRef;

} // namespace Kestrine
