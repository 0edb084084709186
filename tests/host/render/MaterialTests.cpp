/*
 * Checks that materials keep typed properties under integer ids, that mesh renderers share a
 * material until they need their own copy, and that line renderers guard their point list. The
 * tests build these objects directly, with no engine or scene, so an expectation rests on the
 * setters called before it in the same test. Renderers hold materials by shared pointer, so
 * comparing pointers is enough to tell the shared material from an instance.
 */
#include "host/render/LineRenderer.h"
#include "host/render/MeshRenderer.h"

#include <gtest/gtest.h>

using namespace Host;

namespace {

TEST(MaterialTest, PropertiesByIdWithTypes) {
    Material m("Road", {0.2f, 0.2f, 0.2f, 1});
    const int arc = Material::PropertyToID("_Arc2");
    EXPECT_EQ(arc, Material::PropertyToID("_Arc2"));
    EXPECT_NE(arc, Material::PropertyToID("_Arc1"));
    EXPECT_EQ(m.PropertyType(arc), MaterialPropertyType::None);
    m.SetFloat(arc, 0.5f);
    m.SetTextureOffset(Material::MainTexId(), {0.25f, 0});
    EXPECT_EQ(m.PropertyType(arc), MaterialPropertyType::Float);
    EXPECT_EQ(m.PropertyType(Material::BaseColorId()), MaterialPropertyType::Color);
    EXPECT_EQ(m.PropertyType(Material::MainTexId()), MaterialPropertyType::TextureOffset);
    EXPECT_EQ(m.GetFloat(arc), 0.5f);
    // An id that was not set gives the caller's fallback, here 3.0, instead of an error.
    EXPECT_EQ(m.GetFloat(Material::PropertyToID("_Missing"), 3.0f), 3.0f);
    EXPECT_EQ(m.MainColor(), Color(0.2f, 0.2f, 0.2f, 1));
    Material legacy;
    // The colour is set under ColorId, not BaseColorId, and MainColor must still find it.
    legacy.SetColor(Material::ColorId(), {1, 0, 0, 1});
    EXPECT_EQ(legacy.MainColor(), Color(1, 0, 0, 1));
}

TEST(MeshRendererTest, InstanceMaterialLeavesTheSharedOneAlone) {
    auto shared = std::make_shared<Material>("Car", Color(1, 0, 0, 1));
    MeshRenderer a, b;
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    MaterialPtr own = a.GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a.GetMaterial(), own); // made once
    own->SetMainColor({0, 0, 1, 1});
    EXPECT_EQ(shared->MainColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(b.SharedMaterial(), shared);
    // Assigning a shared material again drops the instance.
    a.SetSharedMaterial(shared);
    // The old instance is still held by own, so a new one cannot reuse its address and compare
    // equal by chance.
    EXPECT_NE(a.GetMaterial(), own);
}

TEST(MeshRendererTest, DrawsItsMeshElseItsPrimitive) {
    MeshRenderer r;
    EXPECT_EQ(r.DrawnMesh(), nullptr);
    r.primitive = PrimitiveType::Cube;
    EXPECT_EQ(r.DrawnMesh(), Primitives::Get(PrimitiveType::Cube));
    r.mesh = std::make_shared<Mesh>();
    EXPECT_EQ(r.DrawnMesh(), Primitives::Get(PrimitiveType::Cube)); // empty mesh: still the shape
    r.mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    r.mesh->indices = {0, 1, 2};
    EXPECT_EQ(r.DrawnMesh(), r.mesh);
}

TEST(LineRendererTest, PositionCountAndBounds) {
    LineRenderer line;
    line.SetPositionCount(3);
    line.SetPosition(1, {1, 2, 3});
    line.SetPosition(5, {9, 9, 9}); // ignored
    EXPECT_EQ(line.PositionCount(), 3);
    EXPECT_EQ(line.GetPosition(1), Vector3(1, 2, 3));
    // With three points the valid indices are 0 to 2. Reading outside them gives zero, and a
    // negative count below is taken as 0.
    EXPECT_EQ(line.GetPosition(-1), Vector3(0.0f));
    line.SetPositionCount(-2);
    EXPECT_EQ(line.PositionCount(), 0);
}

} // namespace
