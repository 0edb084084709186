/*
 * Converts a baked mesh to and from its file form. Numbers are shifted out byte by byte, so the
 * layout does not depend on the byte order of the machine. Save serialises and replaces the file
 * in one step, while Load reads the whole file and leaves the checks to Deserialize.
 */
#include "host/nav/NavMeshData.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace Host {

namespace {
constexpr char kMagic[4] = {'K', 'N', 'A', 'V'};
// Gives 20 bytes: magic at 0, version at 4, hash at 8 and tile size at 16. Deserialize reads at
// these offsets, so both must change together.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 4;

// The width of T is the width in the file, so callers name it explicitly. A uint32_t of 1 becomes
// 01 00 00 00.
template <class T>
void Put(std::vector<unsigned char>& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<unsigned char>((uint64_t(value) >> (8 * i)) & 0xff));
}
template <class T>
T Get(const unsigned char* in) {
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i) value |= uint64_t(in[i]) << (8 * i);
    return static_cast<T>(value);
}
} // namespace

std::vector<unsigned char> NavMeshData::Serialize() const {
    std::vector<unsigned char> out(kMagic, kMagic + 4);
    Put<uint32_t>(out, kFormatVersion);
    Put<uint64_t>(out, inputHash);
    Put<uint32_t>(out, static_cast<uint32_t>(tile.size()));
    out.insert(out.end(), tile.begin(), tile.end());
    return out;
}

bool NavMeshData::Deserialize(const std::vector<unsigned char>& bytes, NavMeshData& out, std::string& error) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        error = "not a navigation mesh file";
        return false;
    }
    const auto version = Get<uint32_t>(bytes.data() + 4);
    if (version != kFormatVersion) {
        error = "navigation mesh format " + std::to_string(version) + " is not " + std::to_string(kFormatVersion);
        return false;
    }
    const auto size = Get<uint32_t>(bytes.data() + 16);
    // The subtraction cannot wrap, since shorter input was refused above. An empty tile is refused
    // as well.
    if (bytes.size() - kHeaderSize != size || size == 0) {
        error = "navigation mesh file is truncated or has trailing bytes";
        return false;
    }
    out.inputHash = Get<uint64_t>(bytes.data() + 8);
    out.tile.assign(bytes.begin() + kHeaderSize, bytes.end());
    return true;
}

bool NavMeshData::Save(const std::filesystem::path& file, std::string& error) const {
    const auto bytes = Serialize();
    // Writing beside the target keeps the old file intact when a write fails. The inner block
    // closes the stream before the rename.
    const auto temporary = file.string() + ".tmp";
    {
        std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
        if (!stream) {
            error = "cannot write " + temporary;
            return false;
        }
        stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!stream) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    std::error_code code;
    std::filesystem::rename(temporary, file, code);
    if (code) {
        error = "cannot replace " + file.string() + ": " + code.message();
        return false;
    }
    return true;
}

bool NavMeshData::Load(const std::filesystem::path& file, NavMeshData& out, std::string& error) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        error = "cannot read " + file.string();
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (!Deserialize(bytes, out, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

} // namespace Host
