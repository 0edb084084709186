/*
 * GLSL text for three pairs of stages: lit meshes with fog, coloured shapes that may take coverage
 * from an atlas, and round points. The #version line follows the opening of each raw string
 * directly, so that defines can be inserted after its newline. In the mesh pair FLAT moves the sun
 * term from the vertex to the fragment stage, INSTANCED replaces the model and tint uniforms by
 * attributes 3 to 7, and FOG_MODE, which the fragment stage needs defined, picks the fog formula.
 */
#include "host/desktop/Shaders.h"

namespace Host::Desktop::Shaders {

// Lighting per vertex: a directional sun on flat voxel faces looks the same
// as per pixel, and the software rasteriser shades far fewer vertices than
// pixels. Meshes without normals (optimised voxel meshes) light
// per pixel from the screen derivatives of the world position instead.
const char* const MeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
#ifdef INSTANCED
layout(location = 3) in mat4 aModel; // 3..6
layout(location = 7) in vec4 aTint;
#define MODEL aModel
#define TINT aTint
#define NORMAL_MATRIX transpose(inverse(mat3(aModel)))
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec4 uColor;
#define MODEL uModel
#define TINT uColor
#define NORMAL_MATRIX uNormalMatrix
#endif
uniform mat4 uViewProjection;
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vec4 world = MODEL * vec4(aPosition, 1.0);
    vec4 base = TINT * aColor;
    vWorld = world.xyz;
#ifdef FLAT
    vColor = base;
#else
    vec3 lit = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(NORMAL_MATRIX * aNormal);
        lit *= uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    }
    vColor = vec4(lit, base.a);
#endif
    gl_Position = uViewProjection * world;
}
)";

// The value fog is the share of the surface colour that is kept: 1 is no fog, 0 the fog colour
// alone. For linear fog from 50 to 100, uFog.w has to be 0.02, and a pixel at distance 75 gets
// (100 - 75) * 0.02 = 0.5; the clamp holds nearer and farther pixels at 1 and 0. The order of the
// cross product decides which way the flat normal points, so swapping its arguments would light
// the opposite side. Fog leaves alpha alone.
const char* const MeshFragment = R"(#version 330 core
in vec4 vColor;
in vec3 vWorld;
#ifdef FLAT
uniform int uUnlit;
uniform vec3 uAmbient;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
#endif
uniform vec3 uCamera;
uniform int uFogMode; // build 4 only
// Start, end, density, and one over the linear fog's length: the rasteriser
// would divide on every pixel, a division costing as much as the rest of the fog.
uniform vec4 uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 lit = vColor.rgb;
#ifdef FLAT
    if (uUnlit == 0) {
        vec3 n = normalize(cross(dFdy(vWorld), dFdx(vWorld)));
        lit *= uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
    }
#endif
    // Fog per pixel: the ground and the roads are a few huge triangles. One
    // build per fog mode: the software rasteriser would work out every
    // mode's formula on each pixel and then pick one, as build 4 (any mode,
    // by uFogMode; kept for comparisons) does.
#if FOG_MODE == 0
    float fog = 1.0;
#elif FOG_MODE == 4
    float fog = 1.0;
    if (uFogMode != 0) {
        float d = distance(vWorld, uCamera);
        fog = uFogMode == 1 ? clamp((uFog.y - d) * uFog.w, 0.0, 1.0)
            : uFogMode == 2 ? exp(-uFog.z * d) : exp(-(uFog.z * d) * (uFog.z * d));
    }
#else
    float d = distance(vWorld, uCamera);
#if FOG_MODE == 1
    float fog = clamp((uFog.y - d) * uFog.w, 0.0, 1.0);
#elif FOG_MODE == 2
    float fog = exp(-uFog.z * d);
#else
    float fog = exp(-(uFog.z * d) * (uFog.z * d));
#endif
#endif
    fragColor = vec4(mix(uFogColor, lit, fog), vColor.a);
}
)";

const char* const ColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The atlas supplies coverage in its red channel and the vertex supplies the colour: alpha 0.8 at
// coverage 0.5 gives 0.4. A shape without a texture needs a negative u at all its corners, because
// an interpolated u that crosses zero starts sampling the atlas.
const char* const ColorFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    float coverage = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
    fragColor = vec4(vColor.rgb, vColor.a * coverage);
}
)";

// Size shrinks with clip w: size 0.5 at 800 pixels per unit and w 10 gives 40 pixels. The floor
// under w avoids a division by zero. GL ignores gl_PointSize unless GL_PROGRAM_POINT_SIZE is
// enabled.
const char* const PointVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in float aSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform float uPixelsPerUnit;
out vec4 vColor;
void main() {
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    gl_PointSize = clamp(aSize * uPixelsPerUnit / max(gl_Position.w, 0.001), 1.0, 256.0);
    vColor = aColor;
}
)";

// Here r is the squared distance from the centre, so the fade begins at about 0.71 of the radius;
// r = 0.75 keeps half the alpha.
const char* const PointFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    vec2 d = gl_PointCoord * 2.0 - 1.0;
    float r = dot(d, d);
    if (r > 1.0) discard;
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - smoothstep(0.5, 1.0, r)));
}
)";

} // namespace Host::Desktop::Shaders
