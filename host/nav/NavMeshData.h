// A baked navigation mesh as bytes, with the hash of the input it was baked
// from. File form: "KNAV", format version (u32), input hash (u64), data
// size (u32), then the Detour tile data. Little-endian.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Host {

struct NavMeshData {
    static constexpr uint32_t kFormatVersion = 1;

    uint64_t inputHash = 0;
    std::vector<unsigned char> tile; // Detour tile data

    bool Empty() const { return tile.empty(); }

    std::vector<unsigned char> Serialize() const;
    // False with `error` on a damaged or foreign file; `out` is untouched then.
    static bool Deserialize(const std::vector<unsigned char>& bytes, NavMeshData& out, std::string& error);

    bool Save(const std::filesystem::path& file, std::string& error) const;
    [[nodiscard]] static bool Load(const std::filesystem::path& file, NavMeshData& out, std::string& error);
};

} // namespace Host
