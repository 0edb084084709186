// One frame's worth of what to draw, in world space, gathered from the scene
// by the render stage: the desktop backend draws exactly this.
#pragma once

#include "host/math/Math.h"
#include "host/mesh/Mesh.h"
#include "host/render/ImageChain.h"
#include "host/render/RenderSettings.h"

#include <memory>
#include <string>
#include <vector>

namespace Host {

struct DrawCamera {
    Matrix4x4 view{1.0f};
    Matrix4x4 projection{1.0f};
    Vector3 position{0.0f};
    Color background{0.53f, 0.70f, 0.88f, 1.0f};

    // A perspective camera at a pose, looking along its local +z.
    static DrawCamera FromPose(Vector3 position, Quaternion rotation, float fieldOfViewDegrees, float aspect,
                               float nearClip = 0.3f, float farClip = 1000.0f);
    Matrix4x4 ViewProjection() const { return projection * view; }
};

struct MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 localToWorld{1.0f};
    Color color{1.0f}; // the material's colour, times the vertex colours
    bool transparent = false;
    bool unlit = false;
    bool outline = false;
    Color outlineColor{1.0f};
};

struct LineDraw {
    std::vector<Vector3> points; // world space
    bool loop = false;
    float startWidth = 0.1f, endWidth = 0.1f;
    Color startColor{1.0f}, endColor{1.0f};
};

struct PointDraw {
    Vector3 position{0.0f}; // world space
    float size = 0.1f;      // world units across
    Color color{1.0f};
};

// UI, drawn in order after the world.
struct UiRectDraw {
    Vector2 min{0.0f}, max{0.0f};
    Color color{1.0f};
};

// A run of text in one style; rich text arrives as several runs.
struct TextRunDraw {
    std::string text; // UTF-8; '\n' breaks the line
    Color color{1.0f};
    bool bold = false;
    bool italic = false; // drawn slanted
    float sizeScale = 1.0f;
};

enum class TextAlign { Start, Center, End };

struct UiTextDraw {
    std::vector<TextRunDraw> runs;
    Vector2 min{0.0f}, max{0.0f}; // the box the text is laid out in, pixels
    float fontSize = 24.0f;       // pixels
    TextAlign horizontal = TextAlign::Start;
    TextAlign vertical = TextAlign::Start;
    bool wrap = true;
    bool clip = false; // hide what falls outside the box
};

// Boxes are in the element's own pixels (y down); `transform` takes them to
// screen pixels, or to world space for a world-space canvas.
struct UiDraw {
    enum class Kind { Rect, Text, Fan } kind = Kind::Rect;
    UiRectDraw rect; // Rect; the colour also for Fan
    UiTextDraw text;
    std::vector<Vector2> fan; // Fan: a centre and the rim points around it (radial fills)
    Matrix4x4 transform{1.0f};
    bool worldSpace = false;
};

struct DrawList {
    DrawCamera camera;
    RenderSettingsData settings;
    std::vector<MeshDraw> meshes;
    // Meshes hidden behind occluders: not drawn, but still the neighbours
    // whose solid sides cover the drawn ones', as when nothing is culled.
    std::vector<MeshDraw> occluded;
    std::vector<LineDraw> lines;
    std::vector<PointDraw> points;
    std::vector<UiDraw> ui;
    // The main camera's image effect, run between the world and the UI.
    ImageChain image;

    void Clear() {
        meshes.clear();
        occluded.clear();
        lines.clear();
        points.clear();
        ui.clear();
        image.Clear();
    }
    void AddUiRect(Vector2 min, Vector2 max, Color color) {
        UiDraw d;
        d.rect = {min, max, color};
        ui.push_back(std::move(d));
    }
    void AddUiText(UiTextDraw text) {
        UiDraw d;
        d.kind = UiDraw::Kind::Text;
        d.text = std::move(text);
        ui.push_back(std::move(d));
    }
};

} // namespace Host
