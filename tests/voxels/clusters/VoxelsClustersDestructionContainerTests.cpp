/*
 * Builds small buildings of voxel cubes joined by a graph of links, then collapses or damages some
 * cubes and checks which still stand. A cluster stands while some chain of links leads to a fixed
 * one; losing a neighbour or the touching cells breaks the chain. The effects come some frames
 * after the hit, so each test advances time before it looks. The last test gives the container
 * faulty graphs.
 */
#include "voxels/clusters/VoxelsClustersDestructionContainer.h"

#include "../VoxelSceneFixture.h"
#include "host/log/Log.h"
#include "voxels/destruction/TypedHandle.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace VoxelEngine;
using VoxelEngine::Testing::SolidBlock;

namespace {

// A building of cubes (2 cells unless asked); the graph is given by names.
class ClustersTest : public VoxelEngine::Testing::VoxelScene {
protected:
    Host::SceneObject* building = nullptr;
    std::map<std::string, DestructableVoxels*> clusters;

    // Each name in links must also be in places, because the lookup in clusters would otherwise
    // insert a null pointer and dereference it. A link is written once here and entered on both
    // sides: A-B puts B in A's list and A in B's.
    VoxelsClustersDestructionContainer& Build(const std::vector<std::pair<std::string, Host::Vector3>>& places,
                                              const std::vector<std::pair<std::string, std::string>>& links,
                                              const std::vector<std::string>& fixed, int cube = 2) {
        AddAsset("Voxels/Cube.bytes", SolidBlock(cube, cube, cube));
        building = &engine.GetScene().CreateObject("Building");
        building->AddBehaviour<DestructableVoxelsRoot>();
        for (const auto& [name, place] : places) {
            Host::SceneObject& object = MakeVoxels(name, "Voxels/Cube.bytes", building);
            object.GetTransform().SetLocalPosition(place);
            clusters[name] = &object.AddBehaviour<DestructableVoxels>();
            // Keeps a damaged cube from collapsing through its lost cells, so a fall comes from
            // the graph or from a direct Collapse.
            clusters[name]->SetCollapsePercentsThresh(100);
        }
        auto& container = building->AddBehaviour<VoxelsClustersDestructionContainer>();
        for (const auto& [name, place] : places) {
            ClustersConnectionData entry;
            entry.root = TypedHandle(*clusters[name]);
            entry.isFixed = std::find(fixed.begin(), fixed.end(), name) != fixed.end();
            for (const auto& [a, b] : links) {
                if (a == name) entry.connections.push_back(TypedHandle(*clusters[b]));
                if (b == name) entry.connections.push_back(TypedHandle(*clusters[a]));
            }
            container.connections.push_back(std::move(entry));
        }
        // Lets the cubes load and the container start on the finished graph before a test touches
        // them.
        Frames(3);
        return container;
    }
    // The map is sorted by name, so the result is alphabetical whatever the order in which the
    // building was given.
    std::string Standing() {
        std::string names;
        for (const auto& [name, cluster] : clusters)
            if (!cluster->IsCollapsed()) names += name;
        return names;
    }
    // One frame more than the time needs: 1.5 s gives 91 frames.
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0) + 1); }
};

} // namespace

TEST_F(ClustersTest, ACutOffClusterFallsTwoHundredMillisecondsLater) {
    Build({{"A", {0, 0, 0}}, {"B", {2, 0, 0}}, {"C", {4, 0, 0}}}, {{"A", "B"}, {"B", "C"}}, {"A"});
    clusters["B"]->Collapse();
    Frames(6); // 0.1 s
    EXPECT_EQ(Standing(), "AC");
    // 6 + 8 = 14 frames, about 0.23 s after the collapse.
    Frames(8); // past 0.2 s
    EXPECT_EQ(Standing(), "A");
}

TEST_F(ClustersTest, ARingStandsWhileEitherWayReachesTheFixedCluster) {
    Build({{"A", {0, 0, 0}}, {"B", {2, 0, 0}}, {"C", {2, 0, 2}}, {"D", {0, 0, 2}}},
          {{"A", "B"}, {"B", "C"}, {"C", "D"}, {"D", "A"}}, {"A"});
    // B and D each keep their own direct link to A.
    clusters["C"]->Collapse();
    Seconds(1);
    EXPECT_EQ(Standing(), "ABD");
}

TEST_F(ClustersTest, LinksThatNoLongerTouchAreDroppedAfterAHit) {
    // Cutting B's two faces towards A leaves it linked to C only.
    auto& container = Build({{"A", {0, 0, 0}}, {"B", {3, 0, 0}}, {"C", {6, 0, 0}}}, {{"A", "B"}, {"B", "C"}}, {"A"}, 3);
    std::vector<VoxelData> removed;
    // B spans x = 3 to 6. Its cell layers centred at 3.5 and 4.5 lie within 2 of the hit, even
    // their corners (about 1.99), while the layer at 5.5 is 2.4 away and keeps touching C.
    clusters["B"]->Damage(BaseDamageData({3.1f, 1.5f, 1.5f}, 2.0f), removed);
    // Had B collapsed from the hit itself, C would fall too and the test would say nothing about
    // dropped links.
    ASSERT_FALSE(clusters["B"]->IsCollapsed());
    Seconds(1.5);
    EXPECT_FALSE(container.IsNeighbours(clusters["A"], clusters["B"]));
    EXPECT_TRUE(container.IsNeighbours(clusters["B"], clusters["C"]));
    EXPECT_EQ(Standing(), "A") << "B and C no longer reach A";
}

TEST_F(ClustersTest, TwoNeighboursHitInOneFrameEachLoseTheirOwnLink) {
    // B and C both lose their faces towards A in one frame: each update
    // removes its own link, whatever the other did to A's list meanwhile.
    auto& container =
        Build({{"A", {3, 0, 0}}, {"B", {0, 0, 0}}, {"C", {6, 0, 0}}}, {{"A", "B"}, {"A", "C"}}, {"A", "B", "C"}, 3);
    std::vector<VoxelData> removed;
    clusters["B"]->Damage(BaseDamageData({2.9f, 1.5f, 1.5f}, 2.0f), removed);
    clusters["C"]->Damage(BaseDamageData({6.1f, 1.5f, 1.5f}, 2.0f), removed);
    Seconds(1.5);
    EXPECT_FALSE(container.IsNeighbours(clusters["A"], clusters["B"]));
    EXPECT_FALSE(container.IsNeighbours(clusters["A"], clusters["C"]));
    EXPECT_EQ(Standing(), "ABC") << "all three are fixed";
}

// Set up by hand, because Build enters each link on both sides and cannot make a one-way graph.
TEST_F(ClustersTest, ABadGraphLeavesTheBuildingInert) {
    AddAsset("Voxels/Cube.bytes", SolidBlock(2, 2, 2));
    Host::SceneObject& house = engine.GetScene().CreateObject("House");
    auto& a = MakeVoxels("A", "Voxels/Cube.bytes", &house).AddBehaviour<DestructableVoxels>();
    auto& b = MakeVoxels("B", "Voxels/Cube.bytes", &house).AddBehaviour<DestructableVoxels>();
    b.GetTransform().SetLocalPosition({2, 0, 0});
    auto& container = house.AddBehaviour<VoxelsClustersDestructionContainer>();
    ClustersConnectionData fixedA{TypedHandle(a), true, {TypedHandle(b)}}; // B does not link back
    container.connections = {fixedA, ClustersConnectionData{TypedHandle(b), false, {}}};
    EXPECT_NE(container.ValidateGraph().find("one-way"), std::string::npos);
    Frames(3);
    EXPECT_FALSE(container.IsListening());
    // A is the only fixed cluster, so in a working graph its collapse would bring B down within
    // the second.
    a.Collapse();
    Seconds(1);
    EXPECT_FALSE(b.IsCollapsed());

    // The links now go both ways, which leaves A's second entry as the error to be found.
    container.connections = {fixedA, ClustersConnectionData{TypedHandle(b), false, {TypedHandle(a)}}, fixedA};
    EXPECT_NE(container.ValidateGraph().find("twice"), std::string::npos);
}
