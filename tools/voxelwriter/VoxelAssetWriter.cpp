// Writes the demo city's voxel assets with the game's own serializer.
//
//   kestrine_voxel_writer [CONTENT_DIR]     (default: the source tree's content/)
//
// Each model goes to CONTENT_DIR/Voxels/<name>.bytes, gzip-compressed, and is
// read back to check it. The cluster tower's template goes to
// CONTENT_DIR/Templates/Voxels/Buildings/ClusterTower.json, with the graph of
// which clusters touch found by the game's own connection test.
#include "DemoVoxelModels.h"

#include "voxels/clusters/CheckClustersConnectionJob.h"
#include "voxels/grid/NativeArray3dSerializer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Kestrine::Tools::ClusterPart;

// The ledge under a cluster: its own grid breaks into fragments, and its
// collisions count as the cluster's (the ledge's request reaches the
// cluster's entity, which damages the cluster as well).
std::string LedgeObject(const ClusterPart& part) {
    // The text starts with a comma because it is appended straight after the closing bracket of
    // the cluster's behaviours.
    std::ostringstream o;
    o << ",\n      \"children\": [\n        {\n          \"name\": \"Ledge\",\n          \"layer\": "
         "\"Destructibles\",\n"
      << "          \"position\": [0, 0, -4],\n          \"behaviours\": [\n"
      << "            {\"type\": \"MeshRenderer\"},\n            {\"type\": \"MeshCollider\"},\n"
      << "            {\"type\": \"VoxelsContainer\", \"fields\": {\"Asset\": \"Voxels/Props/StoneSlab.bytes\"}},\n"
      << "            {\"type\": \"VoxelsFractureObject\", \"fields\": {\"toughness\": 1, \"minFractureSize\": 3, "
         "\"maxFractureSize\": 10, \"collapseHangingParts\": true}},\n"
      << "            {\"type\": \"ColliderMonoEntity\", \"fields\": {\"monoEntity\": \"" << part.name << "\"}}\n"
      << "          ]\n        }\n      ]";
    return o.str();
}

// Returns one JSON object without a trailing comma or line break, which the caller adds. Names are
// inserted as they stand, so they must not contain quotes or backslashes.
std::string ClusterObject(const ClusterPart& part) {
    std::ostringstream o;
    o << "    {\n      \"name\": \"" << part.name << "\",\n      \"layer\": \"Destructibles\",\n"
      << "      \"position\": [" << part.position[0] << ", " << part.position[1] << ", " << part.position[2] << "],\n"
      << "      \"behaviours\": [\n"
      << "        {\"type\": \"MeshRenderer\"},\n        {\"type\": \"MeshCollider\"},\n"
      << "        {\"type\": \"VoxelsContainer\", \"fields\": {\"Asset\": \"Voxels/" << part.model << ".bytes\"}},\n"
      << "        {\"type\": \"DestructableVoxels\", \"fields\": {\"makePhysicalOnCollapse\": true, "
         "\"collapsePercentsThresh\": "
      << part.collapsePercents << "}},\n"
      << "        {\"type\": \"MonoEntity\", \"fields\": {\"autoMake\": true}},\n"
      << "        {\"type\": \"DestructibleLink\", \"fields\": {\"value\": {\"destructibleVoxels\": \"" << part.name
      << "\"}}},\n";
    // The path ends in the child name that LedgeObject writes, so the two must be changed
    // together. The optional entry goes before the last behaviour, which is written without a
    // comma, so the list is valid JSON with or without it.
    if (part.ledge)
        o << "        {\"type\": \"FractureLink\", \"fields\": {\"value\": {\"fractureObject\": \"" << part.name
          << "/Ledge\"}}},\n";
    o << "        {\"type\": \"ColliderMonoEntity\", \"fields\": {\"monoEntity\": \"" << part.name << "\"}}\n      ]";
    if (part.ledge) o << LedgeObject(part);
    o << "\n    }";
    return o.str();
}

// The tower: its clusters as children and the container's graph.
bool WriteClusterTower(const fs::path& content, const std::map<std::string, VoxelEngine::NativeArray3d<int>>& grids) {
    const std::vector<ClusterPart> parts = Kestrine::Tools::ClusterTowerParts();
    // Runs parallel to parts: links[a] holds the names of the clusters found touching parts[a].
    std::vector<std::vector<std::string>> links(parts.size());
    // Tests each ordered pair, 12 for four parts, so that each cluster gets its own list of
    // neighbours.
    for (size_t a = 0; a < parts.size(); ++a)
        for (size_t b = 0; b < parts.size(); ++b) {
            if (a == b) continue;
            VoxelEngine::CheckClustersConnectionJob job;
            // The lookup throws if a part names a model that was not built.
            job.ChunkOneData = grids.at(parts[a].model);
            job.ChunkTwoData = grids.at(parts[b].model);
            // Positions are in cells, the same unit as the grids; the tower's scale of 0.125 is
            // applied only to the object in the template.
            job.ChunkOnePos = Host::Vector3(parts[a].position[0], parts[a].position[1], parts[a].position[2]);
            job.ChunkTwoPos = Host::Vector3(parts[b].position[0], parts[b].position[1], parts[b].position[2]);
            job.Execute();
            if (job.Result) links[a].push_back(parts[b].name);
        }
    std::ostringstream o;
    o << "{\n  \"name\": \"ClusterTower\",\n  \"scale\": [0.125, 0.125, 0.125],\n  \"behaviours\": [\n"
      << "    {\"type\": \"DestructableVoxelsRoot\"},\n"
      << "    {\"type\": \"VoxelsClustersDestructionContainer\", \"fields\": {\"connections\": [\n";
    for (size_t a = 0; a < parts.size(); ++a) {
        o << "      {\"root\": \"" << parts[a].name << "\", \"isFixed\": " << (parts[a].isFixed ? "true" : "false")
          << ", \"connections\": [";
        // The separator goes before each name except the first, so a cluster without neighbours
        // gets an empty list.
        for (size_t l = 0; l < links[a].size(); ++l) o << (l ? ", " : "") << "\"" << links[a][l] << "\"";
        o << "]}" << (a + 1 < parts.size() ? "," : "") << "\n";
    }
    o << "    ]}}\n  ],\n  \"children\": [\n";
    for (size_t a = 0; a < parts.size(); ++a) o << ClusterObject(parts[a]) << (a + 1 < parts.size() ? ",\n" : "\n");
    o << "  ]\n}\n";
    const fs::path file = content / "Templates" / "Voxels" / "Buildings" / "ClusterTower.json";
    // Opening a file does not create folders, so Templates/Voxels/Buildings must already exist
    // under the content root.
    std::ofstream out(file, std::ios::trunc);
    out << o.str();
    // If opening fails, the stream stays in its failed state and the write does nothing, so this
    // one test covers both.
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", file.string().c_str());
        return false;
    }
    std::printf("%s  %zu clusters\n", file.string().c_str(), parts.size());
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // An argument that starts with a dash is refused, so a mistyped option such as --help prints
    // the usage and is not taken for a folder.
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::fprintf(stderr, "usage: kestrine_voxel_writer [CONTENT_DIR]\n");
        return 2;
    }
    const fs::path content = argc == 2 ? fs::path(argv[1]) : fs::path(KESTRINE_CONTENT_DIR);
    int written = 0;
    // Keeps the built grids by model name, since the tower's connection test needs them after the
    // loop.
    std::map<std::string, VoxelEngine::NativeArray3d<int>> grids;
    for (auto& model : Kestrine::Tools::DemoVoxelModels()) {
        const fs::path file = content / "Voxels" / (model.name + ".bytes");
        std::vector<uint8_t> bytes = VoxelEngine::NativeArray3dSerializer::Serialize(model.grid, true);
        VoxelEngine::NativeArray3d<int> back = VoxelEngine::NativeArray3dSerializer::Deserialize(bytes);
        // Compared before the file is opened, so a model that does not survive the round trip
        // leaves its existing file untouched. Models written earlier in the run stay.
        if (back.ToArray() != model.grid.ToArray()) {
            std::fprintf(stderr, "%s: does not read back\n", model.name.c_str());
            return 1;
        }
        std::error_code error;
        // Model names contain a folder, such as Cars/Sedan, which must exist before the file can
        // be opened. The error code keeps this call from throwing; if the folder is still missing,
        // the test on the stream below reports it.
        fs::create_directories(file.parent_path(), error);
        // Binary mode matters on Windows, where text mode would change line-feed bytes inside the
        // data.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", file.string().c_str());
            return 1;
        }
        std::printf("%s  %d x %d x %d  %zu bytes\n", file.string().c_str(), model.grid.SizeX, model.grid.SizeY,
                    model.grid.SizeZ, bytes.size());
        grids[model.name] = model.grid;
        // The copy read back has done its work here, while the model's own grid stays in use until
        // the tower is written.
        back.Dispose();
        ++written;
    }
    std::printf("%d voxel assets written\n", written);
    // Runs after the loop because it looks up grids of finished models, and before the grids are
    // disposed below.
    const bool tower = WriteClusterTower(content, grids);
    for (auto& [name, grid] : grids) grid.Dispose();
    // A failed tower makes the exit code 1, although the voxel assets are already on disk by then.
    return tower ? 0 : 1;
}
