#include "host/desktop/GlRenderer.h"
#include "host/desktop/OffscreenContext.h"
#include "host/desktop/RenderTarget.h"
#include "host/log/Log.h"
#include "host/render/Primitives.h"
#include "tests/support/PixelCount.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace Host;
using namespace Host::Desktop;

namespace {

using Kestrine::Testing::CountPixels;

bool Reddish(int r, int g, int b) { return r > 90 && r > 2 * g && r > 2 * b; }
bool Greenish(int r, int g, int b) { return g > 60 && g > 2 * r && g > 2 * b; }

class GlRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        context = OffscreenContext::Create(&error);
        ASSERT_TRUE(context) << error;
        ASSERT_TRUE(renderer.Initialize(&error)) << error;
        target = std::make_unique<RenderTarget>(320, 180);
        ASSERT_TRUE(target->IsComplete());
        const Quaternion down = glm::angleAxis(glm::radians(25.0f), Vector3(1, 0, 0));
        list.camera = DrawCamera::FromPose({0, 6, -12}, down, 60.0f, 320.0f / 180.0f);
        list.camera.background = {0, 0, 0, 1};
    }
    Image Render() {
        target->Bind();
        renderer.Draw(list, target->Width(), target->Height());
        Image image = target->Read();
        if (const char* dump = std::getenv("KESTRINE_DUMP_PNG")) WritePng(dump, image);
        return image;
    }
    MeshDraw Shape(PrimitiveType type, Vector3 at, Color color, Vector3 scale = Vector3(1.0f)) {
        MeshDraw d;
        d.mesh = Primitives::Get(type);
        d.localToWorld = glm::scale(glm::translate(Matrix4x4(1.0f), at), scale);
        d.color = color;
        return d;
    }

    std::unique_ptr<OffscreenContext> context;
    GlRenderer renderer;
    std::unique_ptr<RenderTarget> target;
    DrawList list;
};

TEST_F(GlRendererTest, DrawsLitShapesOverTheBackground) {
    list.meshes.push_back(Shape(PrimitiveType::Plane, {0, 0, 0}, {0.2f, 0.8f, 0.2f, 1}, Vector3(4.0f)));
    list.meshes.push_back(Shape(PrimitiveType::Cube, {0, 1, 0}, {0.9f, 0.1f, 0.1f, 1}, Vector3(2.0f)));
    const Image image = Render();
    ASSERT_EQ(image.width, 320);
    ASSERT_EQ(image.height, 180);
    const int total = 320 * 180;
    const int red = CountPixels(image, Reddish), green = CountPixels(image, Greenish);
    EXPECT_GT(red, total / 100);
    EXPECT_GT(green, total / 5);
    // The sky stays where nothing is drawn: the top rows look past the plane.
    EXPECT_EQ(image.pixels[0], 0);
    // Lit faces differ: the top of the cube is brighter than its front.
    EXPECT_GT(CountPixels(image, [](int r, int g, int b) { return Reddish(r, g, b) && r > 200; }), 0);
    EXPECT_GT(CountPixels(image, [](int r, int g, int b) { return Reddish(r, g, b) && r < 190; }), 0);
}

TEST_F(GlRendererTest, VertexColoursFlatNormalsAndCulling) {
    // A mesh without normals (as the optimised voxel builder makes) still
    // shows, coloured per vertex; its back side is culled.
    auto mesh = Primitives::Build(PrimitiveType::Cube);
    mesh->normals.clear();
    mesh->colors.assign(mesh->vertices.size(), Color(0.1f, 0.2f, 0.95f, 1.0f));
    mesh->MarkChanged();
    MeshDraw d;
    d.mesh = mesh;
    d.localToWorld = glm::scale(Matrix4x4(1.0f), Vector3(3.0f));
    list.meshes.push_back(d);
    auto blue = [](int r, int g, int b) { return b > 60 && b > 2 * r && b > g; };
    const int front = CountPixels(Render(), blue);
    EXPECT_GT(front, 320 * 180 / 40);

    // A single quad facing away from the camera is not drawn.
    list.meshes[0].mesh = Primitives::Get(PrimitiveType::Quad);
    list.meshes[0].localToWorld = glm::rotate(Matrix4x4(1.0f), glm::radians(180.0f), Vector3(0, 1, 0));
    list.meshes[0].color = {0.1f, 0.2f, 0.95f, 1};
    list.meshes[0].localToWorld = glm::translate(Matrix4x4(1.0f), {0, 2, 0}) * list.meshes[0].localToWorld;
    list.meshes[0].localToWorld = glm::scale(list.meshes[0].localToWorld, Vector3(4.0f));
    EXPECT_EQ(CountPixels(Render(), blue), 0);
    list.meshes[0].localToWorld = glm::scale(glm::translate(Matrix4x4(1.0f), {0, 2, 0}), Vector3(4.0f));
    EXPECT_GT(CountPixels(Render(), blue), 0);
}

TEST_F(GlRendererTest, CopiesOfOneMeshKeepTheirOwnPlaceAndColour) {
    // Drawn together in one instanced call; each copy still lit and coloured.
    list.camera.background = {1, 1, 1, 1};
    list.meshes.push_back(Shape(PrimitiveType::Cube, {-3, 1, 0}, {0.9f, 0.1f, 0.1f, 1}, Vector3(2.0f)));
    list.meshes.push_back(Shape(PrimitiveType::Cube, {3, 1, 0}, {0.1f, 0.9f, 0.1f, 1}, Vector3(2.0f, 4.0f, 2.0f)));
    const Image image = Render();
    int redLeft = 0, greenRight = 0, wrongSide = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
            const bool red = Reddish(p[0], p[1], p[2]), green = Greenish(p[0], p[1], p[2]);
            if (red && x < image.width / 2) ++redLeft;
            if (green && x > image.width / 2) ++greenRight;
            if ((red && x > image.width / 2) || (green && x < image.width / 2)) ++wrongSide;
        }
    EXPECT_GT(redLeft, 300);
    EXPECT_GT(greenRight, 2 * redLeft * 8 / 10); // twice as tall
    EXPECT_EQ(wrongSide, 0);
}

TEST_F(GlRendererTest, CopiesSeenFromOneSideCostOneDrawPerFacing) {
    // The software rasteriser pays per draw: ten cubes to the camera's right,
    // below it and ahead of it show the same three faces, one draw for each.
    for (int i = 0; i < 10; ++i)
        list.meshes.push_back(Shape(PrimitiveType::Cube, {2.0f + 1.5f * i, 0.5f, 2.0f}, {0.9f, 0.1f, 0.1f, 1}));
    Render();
    EXPECT_EQ(renderer.DrawCalls(), 3u);
    EXPECT_EQ(renderer.SubmittedTriangles(), 10u * 3u * 2u);
    // Unlit copies draw one by one.
    for (MeshDraw& d : list.meshes) d.unlit = true;
    Render();
    EXPECT_EQ(renderer.DrawCalls(), 10u * 3u);
}

TEST_F(GlRendererTest, ChangedMeshIsUploadedAgainAndDroppedWhenGone) {
    auto mesh = Primitives::Build(PrimitiveType::Cube);
    mesh->colors.assign(mesh->vertices.size(), Color(0.9f, 0.1f, 0.1f, 1));
    MeshDraw d;
    d.mesh = mesh;
    d.localToWorld = glm::scale(Matrix4x4(1.0f), Vector3(3.0f));
    d.unlit = true;
    list.meshes.push_back(d);
    EXPECT_GT(Render().CountNear({0.9f, 0.1f, 0.1f, 1}, 3), 100);
    for (Color& c : mesh->colors) c = {0.1f, 0.9f, 0.1f, 1};
    mesh->MarkChanged();
    const Image after = Render();
    EXPECT_EQ(after.CountNear({0.9f, 0.1f, 0.1f, 1}, 3), 0);
    EXPECT_GT(after.CountNear({0.1f, 0.9f, 0.1f, 1}, 3), 100);
    EXPECT_EQ(renderer.CachedMeshCount(), 1u);
    list.meshes.clear();
    d.mesh.reset();
    mesh.reset();
    for (int i = 0; i < 60; ++i) Render();
    EXPECT_EQ(renderer.CachedMeshCount(), 0u);
}

// Cubes of a 3x3x2 block with gaps and a sphere, as one mesh: faces on every
// side at many planes (like a voxel piece), and triangles on no axis.
std::shared_ptr<Mesh> Block() {
    auto mesh = std::make_shared<Mesh>();
    const auto add = [&](const Mesh& part, Vector3 at, Color color) {
        const uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
        for (Vector3 v : part.vertices) mesh->vertices.push_back(v + at);
        mesh->colors.insert(mesh->colors.end(), part.vertices.size(), color);
        for (uint32_t i : part.indices) mesh->indices.push_back(base + i);
    };
    const Mesh& cube = *Primitives::Get(PrimitiveType::Cube);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 3; ++z)
                if ((x + y + z) % 2 == 0)
                    add(cube, Vector3(x, y, z) * 1.5f, Color(0.3f + 0.3f * x, 0.3f + 0.3f * y, 0.3f + 0.3f * z, 1));
    add(*Primitives::Get(PrimitiveType::Sphere), {1.5f, 3.0f, 1.5f}, {0.9f, 0.9f, 0.2f, 1});
    mesh->RecalculateBounds();
    return mesh;
}

TEST_F(GlRendererTest, FacesSkippedBeforeTheGpuChangeNoPixel) {
    // From every side, above and below, for a single draw and for rotated
    // copies drawn as instances: the same picture with and without it.
    auto block = Block();
    const Vector3 eyes[] = {{1.5f, 1.5f, -8}, {9, 5, 9},          {-6, -4, 2},
                            {1.5f, 12, 1.6f}, {2.25f, 0.75f, -3}, {8, 0.75f, 1.5f}};
    for (int copies : {1, 3}) {
        list.meshes.clear();
        for (int i = 0; i < copies; ++i) {
            MeshDraw d;
            d.mesh = block;
            d.localToWorld = glm::rotate(glm::translate(Matrix4x4(1.0f), Vector3(-1.5f + 4.0f * i, 0, 0)),
                                         glm::radians(25.0f * i), Vector3(0, 1, 0));
            list.meshes.push_back(d);
        }
        for (Vector3 eye : eyes) {
            SCOPED_TRACE(testing::Message() << copies << " copies, eye " << eye.x << "," << eye.y << "," << eye.z);
            const Vector3 forward = glm::normalize(Vector3(1.5f, 0.75f, 1.5f) - eye);
            list.camera = DrawCamera::FromPose(
                eye, LookRotation(forward, std::abs(forward.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0)), 70.0f,
                320.0f / 180.0f);
            renderer.SetFacePreculling(false);
            const Image all = Render();
            const size_t allTriangles = renderer.SubmittedTriangles();
            renderer.SetFacePreculling(true);
            const Image skipped = Render();
            EXPECT_LE(renderer.SubmittedTriangles() + 40, allTriangles); // of the cubes' 120 triangles a copy
            EXPECT_GT(CountPixels(all, [](int r, int g, int b) { return r + g + b > 0; }), 500);
            EXPECT_TRUE(all.pixels == skipped.pixels);
        }
    }
    // Seen through an orthographic projection from close by, facing does not follow from the eye.
    list.camera.projection = glm::orthoLH_NO(-8.0f, 8.0f, -4.5f, 4.5f, -50.0f, 50.0f);
    list.camera.view = glm::lookAtLH(Vector3(2.25f, 0.75f, -0.2f), Vector3(2.25f, 0.75f, 10.0f), Vector3(0, 1, 0));
    list.camera.position = {2.25f, 0.75f, -0.2f};
    renderer.SetFacePreculling(false);
    const Image all = Render();
    renderer.SetFacePreculling(true);
    EXPECT_TRUE(all.pixels == Render().pixels);
}

TEST_F(GlRendererTest, SidesCoveredByNeighboursAreLeftOutWithoutChangingAPixel) {
    // Blocks side by side and stacked, as a building's chunks: copies drawn
    // as instances, a quarter-turned one drawn alone, and a cube standing
    // apart, from the street, from above and from within the row.
    auto block = std::make_shared<Mesh>(*Primitives::Get(PrimitiveType::Cube));
    block->colors.assign(block->vertices.size(), Color(0.7f, 0.5f, 0.3f, 1));
    const auto put = [&](Vector3 at, float turn) {
        MeshDraw d;
        d.mesh = block;
        d.localToWorld = glm::scale(
            glm::rotate(glm::translate(Matrix4x4(1.0f), at), glm::radians(turn), Vector3(0, 1, 0)), Vector3(2.0f));
        list.meshes.push_back(d);
    };
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) put({-2.0f + 2.0f * x, 1.0f + 2.0f * y, 2.0f}, x == 2 ? 90.0f : 0.0f);
    list.meshes.push_back(Shape(PrimitiveType::Cube, {5.0f, 1.0f, 2.0f}, {0.2f, 0.6f, 0.9f, 1}, Vector3(2.0f)));
    const Vector3 eyes[] = {{0, 2, -9}, {-7, 9, -6}, {6, 3, 9}, {0, 12, 2.5f}};
    for (Vector3 eye : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << eye.x << "," << eye.y << "," << eye.z);
        const Vector3 forward = glm::normalize(Vector3(0, 2, 2) - eye);
        list.camera = DrawCamera::FromPose(
            eye, LookRotation(forward, std::abs(forward.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0)), 70.0f,
            320.0f / 180.0f);
        renderer.SetCoveredSides(false);
        const Image all = Render();
        const size_t allTriangles = renderer.SubmittedTriangles();
        renderer.SetCoveredSides(true);
        const Image covered = Render();
        EXPECT_LT(renderer.SubmittedTriangles(), allTriangles);
        EXPECT_GT(CountPixels(all, [](int r, int g, int b) { return r + g + b > 0; }), 2000);
        EXPECT_TRUE(all.pixels == covered.pixels);
    }
}

TEST_F(GlRendererTest, FacesInsideASealedHollowAreLeftOutWithoutChangingAPixel) {
    // Storeys with four walls of unit cubes and no floor or ceiling, stacked,
    // under a solid roof for some eyes: from the street and from above the
    // roof nothing inside can be seen; from above an open top or from below,
    // all of it can.
    auto storey = std::make_shared<Mesh>();
    const Mesh& cube = *Primitives::Get(PrimitiveType::Cube);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 4; ++z) {
                if (x != 0 && x != 3 && z != 0 && z != 3) continue;
                const auto base = static_cast<uint32_t>(storey->vertices.size());
                for (Vector3 v : cube.vertices) storey->vertices.push_back(v + Vector3(x, y, z) + Vector3(0.5f));
                storey->colors.insert(storey->colors.end(), cube.vertices.size(),
                                      Color(0.4f + 0.15f * x, 0.3f + 0.3f * y, 0.3f + 0.15f * z, 1));
                for (uint32_t i : cube.indices) storey->indices.push_back(base + i);
            }
    storey->RecalculateBounds();
    for (const bool roofed : {false, true}) {
        list.meshes.clear();
        for (int level = 0; level < 3; ++level) {
            MeshDraw d;
            d.mesh = storey;
            d.localToWorld = glm::translate(Matrix4x4(1.0f), Vector3(-2.0f, 2.0f * level, 0.0f));
            list.meshes.push_back(d);
        }
        if (roofed)
            list.meshes.push_back(Shape(PrimitiveType::Cube, {0, 6.5f, 2}, {0.5f, 0.5f, 0.6f, 1}, Vector3(4, 1, 4)));
        struct Eye {
            Vector3 at;
            bool fewer; // faces inside are left out
        };
        const Eye eyes[] = {{{1, 3, -9}, true}, {{-7, 1, -6}, true}, {{3, 12, -4}, roofed}, {{1, -5, -6}, false}};
        for (const Eye& eye : eyes) {
            SCOPED_TRACE(testing::Message()
                         << (roofed ? "roofed" : "open") << ", eye " << eye.at.x << "," << eye.at.y << "," << eye.at.z);
            const Vector3 forward = glm::normalize(Vector3(0, 3, 2) - eye.at);
            list.camera = DrawCamera::FromPose(eye.at, LookRotation(forward, Vector3(0, 1, 0)), 70.0f, 320.0f / 180.0f);
            renderer.SetCoveredSides(false);
            const Image all = Render();
            const size_t allTriangles = renderer.SubmittedTriangles();
            renderer.SetCoveredSides(true);
            const Image fewer = Render();
            if (eye.fewer) {
                EXPECT_LT(renderer.SubmittedTriangles() * 2, allTriangles);
            }
            EXPECT_GT(CountPixels(all, [](int r, int g, int b) { return r + g + b > 0; }), 2000);
            EXPECT_TRUE(all.pixels == fewer.pixels);
        }
    }
}

TEST_F(GlRendererTest, BandsDrawnByOtherThreadsChangeNoPixel) {
    // Copies as instances across band edges, single meshes, a transparent
    // one, an outline and a line drawn after the bands: the same picture
    // from one thread and from several contexts at once, frame after frame.
    auto block = Block();
    for (int i = 0; i < 4; ++i) {
        MeshDraw d;
        d.mesh = block;
        d.localToWorld = glm::rotate(glm::translate(Matrix4x4(1.0f), Vector3(-7.0f + 4.0f * i, 0, 2.0f * (i % 2))),
                                     glm::radians(20.0f * i), Vector3(0, 1, 0));
        list.meshes.push_back(d);
    }
    list.meshes.push_back(Shape(PrimitiveType::Plane, {0, 0, 0}, {0.2f, 0.8f, 0.2f, 1}, Vector3(4.0f)));
    list.meshes.push_back(Shape(PrimitiveType::Sphere, {1, 2, -2}, {0.9f, 0.9f, 0.9f, 0.5f}, Vector3(2.0f)));
    list.meshes.back().transparent = true;
    list.meshes.push_back(Shape(PrimitiveType::Capsule, {5, 1, -3}, {0.3f, 0.3f, 0.9f, 1}));
    list.meshes.back().outline = true;
    LineDraw line;
    line.points = {{-6, 0.5f, -4}, {6, 0.5f, -4}};
    list.lines.push_back(line);
    renderer.SetSubmitBands(1);
    const Image one = Render();
    EXPECT_EQ(renderer.BandsDrawn(), 1);
    EXPECT_GT(CountPixels(one, [](int r, int g, int b) { return r + g + b > 0; }), 320 * 180 / 4);
    for (int bands : {2, 3, 5}) {
        SCOPED_TRACE(testing::Message() << bands << " bands");
        renderer.SetSubmitBands(bands);
        for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(Render().pixels == one.pixels);
        EXPECT_EQ(renderer.BandsDrawn(), bands);
    }
    // Bands narrower than a tile of the rasteriser are not made.
    renderer.SetSubmitBands(8);
    EXPECT_TRUE(Render().pixels == one.pixels);
    EXPECT_EQ(renderer.BandsDrawn(), 5);
}

TEST_F(GlRendererTest, FogBuiltPerModeDrawsAsTheBuildForAnyMode) {
    // Lit shapes and a flat-lit voxel block reaching into the fog, from one
    // thread and from three bands: each mode drawn by the build for it and by
    // the build that picks the mode per pixel, again after a switch of mode
    // (the builds are made anew): the same pixels, but for the exponentials'
    // last bit (the shader compiler rounds exp differently in the two builds).
    list.meshes.push_back(Shape(PrimitiveType::Plane, {0, 0, 10}, {0.2f, 0.8f, 0.2f, 1}, Vector3(6.0f, 1.0f, 6.0f)));
    list.meshes.push_back(Shape(PrimitiveType::Cube, {-3, 1, 4}, {0.9f, 0.1f, 0.1f, 1}, Vector3(2.0f)));
    MeshDraw block;
    block.mesh = Block();
    block.localToWorld = glm::translate(Matrix4x4(1.0f), Vector3(1, 0, 12));
    list.meshes.push_back(block);
    list.settings.fogColor = {0.5f, 0.5f, 0.6f, 1};
    list.settings.fogStartDistance = 8.0f;
    list.settings.fogEndDistance = 30.0f;
    list.settings.fogDensity = 0.06f;
    list.settings.fog = false;
    const Image clear = Render();
    struct Case {
        bool fog;
        FogMode mode;
        int tolerance; // per channel
    };
    const Case cases[] = {{true, FogMode::Linear, 0},
                          {true, FogMode::Exponential, 1},
                          {false, FogMode::Linear, 0},
                          {true, FogMode::ExponentialSquared, 1},
                          {true, FogMode::Linear, 0}};
    for (int bands : {1, 3}) {
        renderer.SetSubmitBands(bands);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << bands << " bands, fog " << c.fog << " mode " << static_cast<int>(c.mode));
            list.settings.fog = c.fog;
            list.settings.fogMode = c.mode;
            renderer.SetFogPerMode(false);
            const Image any = Render();
            renderer.SetFogPerMode(true);
            const Image per = Render();
            ASSERT_EQ(per.pixels.size(), any.pixels.size());
            int most = 0;
            for (size_t i = 0; i < per.pixels.size(); ++i)
                most = std::max(most, std::abs(static_cast<int>(per.pixels[i]) - static_cast<int>(any.pixels[i])));
            EXPECT_LE(most, c.tolerance);
            EXPECT_EQ(any.pixels == clear.pixels, !c.fog);
        }
    }
}

TEST_F(GlRendererTest, LinearFogBlendsByDistanceBetweenItsStartAndEnd) {
    // An unlit white quad straight ahead: untouched before the fog starts,
    // the fog's colour past its end, and in between as far along as it lies.
    list.camera = DrawCamera::FromPose({0, 0, 0}, Quaternion(1, 0, 0, 0), 60.0f, 320.0f / 180.0f);
    list.settings.fog = true;
    list.settings.fogMode = FogMode::Linear;
    list.settings.fogColor = {0.2f, 0.4f, 0.6f, 1};
    list.settings.fogStartDistance = 10.0f;
    list.settings.fogEndDistance = 30.0f;
    struct Case {
        float distance;
        float white; // share of the quad's own colour
    };
    const Case cases[] = {{8.0f, 1.0f}, {15.0f, 0.75f}, {20.0f, 0.5f}, {27.0f, 0.15f}, {40.0f, 0.0f}};
    for (bool perMode : {true, false}) {
        renderer.SetFogPerMode(perMode);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "at " << c.distance << (perMode ? ", per mode" : ", any mode"));
            list.meshes.clear();
            list.meshes.push_back(Shape(PrimitiveType::Quad, {0, 0, c.distance}, {1, 1, 1, 1}, Vector3(c.distance)));
            list.meshes.back().unlit = true;
            const Image image = Render();
            const uint8_t* centre = &image.pixels[(size_t(image.height / 2) * image.width + image.width / 2) * 4];
            const Vector3 fog(0.2f, 0.4f, 0.6f);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(centre[k], 255.0f * (fog[k] + (1.0f - fog[k]) * c.white), 2.0f) << "channel " << k;
        }
    }
}

TEST_F(GlRendererTest, MeshesOfEqualContentShareTheirBuffers) {
    auto a = Block(), b = Block(), c = Primitives::Build(PrimitiveType::Cube);
    for (const auto& mesh : {a, b, c}) {
        MeshDraw d;
        d.mesh = mesh;
        list.meshes.push_back(d);
    }
    Render();
    EXPECT_EQ(renderer.CachedMeshCount(), 3u);
    EXPECT_EQ(renderer.BufferCount(), 2u);
    b->colors[0] = {1, 0, 0, 1};
    b->MarkChanged();
    Render();
    EXPECT_EQ(renderer.BufferCount(), 3u);
    // Made equal again, the two share again.
    a->colors[0] = {1, 0, 0, 1};
    a->MarkChanged();
    Render();
    EXPECT_EQ(renderer.BufferCount(), 2u);
}

TEST_F(GlRendererTest, BrokenMeshDrawsNothingAndWarnsOnce) {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->indices = {0, 1, 7};
    MeshDraw d;
    d.mesh = mesh;
    d.unlit = true;
    list.meshes.push_back(d);
    LogCapture log;
    Render();
    Render();
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(GlRendererTest, OutlineLinesParticlesAndUi) {
    list.meshes.push_back(Shape(PrimitiveType::Cube, {0, 1, 0}, {0.3f, 0.3f, 0.3f, 1}, Vector3(2.0f)));
    list.meshes.back().outline = true;
    list.meshes.back().outlineColor = {1.0f, 0.85f, 0.1f, 1};
    LineDraw line;
    line.points = {{-6, 0.5f, 0}, {-3, 0.5f, 0}};
    line.startWidth = line.endWidth = 0.4f;
    line.startColor = line.endColor = {1, 0, 1, 1};
    list.lines.push_back(line);
    list.points.push_back({{4, 2, 0}, 1.5f, {0, 1, 1, 1}});
    list.AddUiRect({10, 10}, {110, 40}, {0.1f, 0.3f, 0.9f, 1});
    UiTextDraw text;
    text.runs.push_back({"Kestrine", {1, 1, 1, 1}});
    text.min = {10, 130};
    text.max = {310, 170};
    text.fontSize = 30;
    list.AddUiText(text);

    const Image image = Render();
    EXPECT_GT(image.CountNear({1.0f, 0.85f, 0.1f, 1}, 3), 20) << "outline";
    EXPECT_GT(image.CountNear({1, 0, 1, 1}, 3), 20) << "line";
    EXPECT_GT(image.CountNear({0, 1, 1, 1}, 3), 20) << "particle";
    EXPECT_EQ(image.CountNear({0.1f, 0.3f, 0.9f, 1}, 2), 100 * 30) << "panel";
    // Text: white pixels only inside its box.
    int inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = &image.pixels[(size_t(y) * image.width + x) * 4];
            if (p[0] > 200 && p[1] > 200 && p[2] > 200) (y >= 130 && y < 170 ? inside : outside)++;
        }
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

} // namespace
