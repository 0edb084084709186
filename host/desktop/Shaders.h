// The GLSL 3.30 sources of the renderer's programs. The mesh pair builds four
// programs by defines: FLAT (no normals: lit per pixel from screen
// derivatives) and INSTANCED (model matrix and tint per instance).
#pragma once

namespace Host::Desktop::Shaders {

extern const char* const MeshVertex;
extern const char* const MeshFragment;
extern const char* const ColorVertex; // UI, lines: position, atlas uv (negative: none), colour
extern const char* const ColorFragment;
extern const char* const PointVertex; // round particle sprites
extern const char* const PointFragment;

} // namespace Host::Desktop::Shaders
