/*
 * Follows navigation data from geometry through baking, saving and loading to queries on the
 * finished mesh. The data tests need no mesh and check that input hashes follow the content and
 * that damaged or malformed input is refused. The fixture tests query the street map for nearby
 * points and paths. Failure is reported through return values, hit flags and path status, and the
 * results left behind must be empty or finite so that a caller cannot pick up half an answer.
 */
#include "NavTestMesh.h"

#include "tests/support/TempContent.h"

#include <cmath>
#include <filesystem>

using namespace Host;

namespace {

class NavMeshTest : public ::testing::Test {
protected:
    void SetUp() override { NavTest::LoadStreets(mesh); }
    NavMesh mesh;
};

TEST(NavMeshDataTest, RoundTripsAndRefusesDamagedFiles) {
    NavMeshData data;
    std::string error;
    ASSERT_TRUE(NavMeshBuilder::Bake(NavTest::StreetGeometry(), {}, data, error)) << error;
    // The hash stored by the bake must equal one computed from the same geometry and settings,
    // since that is how a stale bake is recognised later.
    EXPECT_EQ(data.inputHash, NavMeshBuilder::InputHash(NavTest::StreetGeometry(), {}));

    const ContentTest::TempContent folder;
    const auto file = folder.Outside() / "streets.nav";
    ASSERT_TRUE(data.Save(file, error)) << error;
    NavMeshData loaded;
    ASSERT_TRUE(NavMeshData::Load(file, loaded, error)) << error;
    EXPECT_EQ(loaded.inputHash, data.inputHash);
    EXPECT_EQ(loaded.tile, data.tile);
    std::filesystem::remove(file);

    auto bytes = data.Serialize();
    bytes.resize(bytes.size() - 3);
    NavMeshData damaged;
    EXPECT_FALSE(NavMeshData::Deserialize(bytes, damaged, error));
    // A refused read leaves nothing half filled in the output.
    EXPECT_TRUE(damaged.Empty());
    bytes[0] = 'X';
    EXPECT_FALSE(NavMeshData::Deserialize(bytes, damaged, error));
}

TEST(NavGeometryTest, HashFollowsTheInputAndJsonIsChecked) {
    NavGeometry a = NavTest::StreetGeometry();
    NavGeometry b = NavTest::StreetGeometry();
    EXPECT_EQ(a.Hash(), b.Hash());
    // The two geometries were built separately and hashed alike, so the hash depends on content;
    // moving one vertex must change it.
    b.vertices[0].x += 0.5f;
    EXPECT_NE(a.Hash(), b.Hash());
    NavBuildSettings wider;
    // Only the settings differ here, so they must count in the hash as well as the geometry.
    wider.agentRadius = 0.5f;
    EXPECT_NE(NavMeshBuilder::InputHash(a, {}), NavMeshBuilder::InputHash(a, wider));

    NavGeometry read;
    std::string error;
    ASSERT_TRUE(NavGeometry::FromJson(R"({"quads":[{"center":[0,0,0],"size":[4,2],"area":"Road"}]})", read, error));
    EXPECT_EQ(read.TriangleCount(), 2);
    EXPECT_EQ(read.areas[0], NavArea::Road);
    // In turn: unfinished JSON, a centre with two numbers, a negative size and an unknown area
    // name.
    for (const char* bad :
         {"[", R"({"quads":[{"center":[0,0],"size":[4,2]}]})", R"({"quads":[{"center":[0,0,0],"size":[-1,2]}]})",
          R"({"quads":[{"center":[0,0,0],"size":[1,2],"area":"Lava"}]})"}) {
        NavGeometry untouched;
        EXPECT_FALSE(NavGeometry::FromJson(bad, untouched, error)) << bad;
        EXPECT_EQ(untouched.TriangleCount(), 0);
    }
}

TEST_F(NavMeshTest, SamplePositionWithinDistanceOrWidening) {
    NavMeshHit near = mesh.SamplePosition({5.0f, 1.0f, 0.5f}, 2.0f);
    ASSERT_TRUE(near.hit);
    EXPECT_NEAR(near.position.x, 5.0f, 0.05f);
    EXPECT_NEAR(near.position.y, 0.0f, 0.2f);

    // Far from everything: a flag and a finite answer, never NaN.
    NavMeshHit miss = mesh.SamplePosition({40.0f, 0.0f, 30.0f}, 2.0f);
    EXPECT_FALSE(miss.hit);
    EXPECT_TRUE(std::isfinite(miss.position.x) && std::isfinite(miss.position.y) && std::isfinite(miss.position.z));

    NavMeshHit widened = mesh.SamplePosition({40.0f, 0.0f, 30.0f}, NavMesh::kUnlimited);
    ASSERT_TRUE(widened.hit);
    // The nearest ground is the street corner at (20, 18), about 23.3 away; the island is over 31
    // away.
    EXPECT_LT(widened.distance, 25.0f);

    // Comparisons with NaN are false, so such a point can slip past plain range checks; it has to
    // come back as a miss.
    NavMeshHit nan = mesh.SamplePosition({NAN, 0.0f, 0.0f}, 5.0f);
    EXPECT_FALSE(nan.hit);
    EXPECT_TRUE(std::isfinite(nan.position.x));
}

TEST_F(NavMeshTest, AreaMaskSelectsPolygons) {
    const Vector3 onRoad(10.0f, 0.0f, -6.0f);
    EXPECT_TRUE(mesh.SamplePosition(onRoad, 0.5f, NavAreaBit(NavArea::Road)).hit);
    // The sidewalk ends at z -2, four units from this point and far outside the 0.5 search.
    const NavMeshHit sidewalkOnly = mesh.SamplePosition(onRoad, 0.5f, NavAreaBit(NavArea::Walkable));
    EXPECT_FALSE(sidewalkOnly.hit);
    const NavMeshHit road = mesh.SamplePosition(onRoad, 0.5f, kNavAllAreas);
    ASSERT_TRUE(road.hit);
    EXPECT_EQ(road.area, NavArea::Road);
}

TEST_F(NavMeshTest, PathsReportCornersAndStatus) {
    NavMeshPath path;
    ASSERT_TRUE(mesh.CalculatePath({1.0f, 0.0f, 0.0f}, {18.0f, 0.0f, 16.0f}, NavAreaBit(NavArea::Walkable), path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete);
    // The start, at least one bend and the end.
    ASSERT_GE(path.corners.size(), 3u); // around the corner of the L
    EXPECT_NEAR(path.corners.front().x, 1.0f, 0.1f);
    EXPECT_NEAR(path.corners.back().z, 16.0f, 0.1f);
    // The bound is 28, while a straight line would measure about 23.3, so a path cutting across
    // the gap fails.
    EXPECT_GT(path.Length(), 17.0f + 15.0f - 4.0f);

    // The island is on the mesh but out of reach.
    ASSERT_TRUE(mesh.CalculatePath({1.0f, 0.0f, 0.0f}, {60.0f, 0.0f, 60.0f}, kNavAllAreas, path));
    // The call still returns true for a partial path, so a caller that needs to arrive must look
    // at the status.
    EXPECT_EQ(path.status, NavMeshPathStatus::PathPartial);
    EXPECT_FALSE(path.corners.empty());

    EXPECT_FALSE(mesh.CalculatePath({1.0f, 0.0f, 0.0f}, {40.0f, 0.0f, 30.0f}, kNavAllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::PathInvalid);
    // The same path object held the partial route a moment ago; a failed query must clear those
    // corners.
    EXPECT_TRUE(path.corners.empty());
}

TEST(NavMeshEmptyTest, QueriesOnAnEmptyMeshAnswerNotFound) {
    NavMesh empty;
    EXPECT_FALSE(empty.SamplePosition({0, 0, 0}, NavMesh::kUnlimited).hit);
    NavMeshPath path;
    EXPECT_FALSE(empty.CalculatePath({0, 0, 0}, {1, 0, 0}, kNavAllAreas, path));
    NavMeshData garbage;
    garbage.tile = {1, 2, 3, 4};
    std::string error;
    EXPECT_FALSE(empty.Load(garbage, error));
    // A refused load must not leave the mesh claiming to be loaded.
    EXPECT_FALSE(empty.IsLoaded());
}

} // namespace
