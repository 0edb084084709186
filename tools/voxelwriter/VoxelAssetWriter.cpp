// Writes the demo city's voxel assets with the game's own serializer.
//
//   kestrine_voxel_writer [CONTENT_DIR]     (default: the source tree's content/)
//
// Each model goes to CONTENT_DIR/Voxels/<name>.bytes, gzip-compressed, and is
// read back to check it.
#include "DemoVoxelModels.h"

#include "voxels/grid/NativeArray3dSerializer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc > 2 || (argc == 2 && std::string(argv[1]).starts_with("-"))) {
        std::fprintf(stderr, "usage: kestrine_voxel_writer [CONTENT_DIR]\n");
        return 2;
    }
    const fs::path content = argc == 2 ? fs::path(argv[1]) : fs::path(KESTRINE_CONTENT_DIR);
    int written = 0;
    for (auto& model : Kestrine::Tools::DemoVoxelModels()) {
        const fs::path file = content / "Voxels" / (model.name + ".bytes");
        std::vector<uint8_t> bytes = VoxelEngine::NativeArray3dSerializer::Serialize(model.grid, true);
        VoxelEngine::NativeArray3d<int> back = VoxelEngine::NativeArray3dSerializer::Deserialize(bytes);
        if (back.ToArray() != model.grid.ToArray()) {
            std::fprintf(stderr, "%s: does not read back\n", model.name.c_str());
            return 1;
        }
        std::error_code error;
        fs::create_directories(file.parent_path(), error);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", file.string().c_str());
            return 1;
        }
        std::printf("%s  %d x %d x %d  %zu bytes\n", file.string().c_str(), model.grid.SizeX, model.grid.SizeY,
                    model.grid.SizeZ, bytes.size());
        model.grid.Dispose();
        back.Dispose();
        ++written;
    }
    std::printf("%d voxel assets written\n", written);
    return 0;
}
