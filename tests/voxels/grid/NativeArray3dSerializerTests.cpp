/*
 * Checks that a voxel grid survives the trip to bytes and back, that the bytes follow a fixed
 * record layout, and that damaged bytes are refused with a VoxelAssetError. Serialized data is one
 * flag byte, where 1 means gzip, followed by an object graph. Find, PutInt and SizesOffset locate
 * and overwrite fields of a valid plain graph, which is how the malformed inputs are made. Two
 * tests read real files from directories given by macros. Grids are handles to storage that is
 * released with Dispose.
 */
#include "voxels/grid/NativeArray3dSerializer.h"

#include "host/compress/Gzip.h"
#include "voxels/grid/Utilities.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using namespace VoxelEngine;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes ReadFile(const std::string& path) {
    // Binary mode matters because text mode on Windows would translate line endings and change the
    // bytes. A file that can't be opened records a failure and yields an empty vector.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

NativeArray3d<int> Sample() {
    NativeArray3d<int> grid(3, 2, 4);
    int i = 0;
    // The condition increments i before the cell value is built, so cell 0 stays empty and cell 1
    // is made with i = 2: red 80, blue 253, low byte 2. Every third cell is empty, and uint8_t(i *
    // 40) wraps once i exceeds 6.
    for (int& c : grid.NativeArray.AsSpan())
        c = (i++ % 3) ? Utilities::MakeCell(uint8_t(i * 40), 200, uint8_t(255 - i)) | (i & 0xFF) : 0;
    grid(2, 1, 3) = -1;
    return grid;
}

void ExpectSame(const NativeArray3d<int>& a, const NativeArray3d<int>& b) {
    EXPECT_EQ(a.SizeX, b.SizeX);
    EXPECT_EQ(a.SizeY, b.SizeY);
    EXPECT_EQ(a.SizeZ, b.SizeZ);
    EXPECT_EQ(a.ToArray(), b.ToArray());
}

// Offsets inside the plain graph our writer produces (after the flag byte).
size_t Find(const Bytes& bytes, std::string_view text) {
    auto it = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    EXPECT_NE(it, bytes.end()) << text;
    return size_t(it - bytes.begin());
}
void PutInt(Bytes& bytes, size_t at, int32_t value) {
    // Little-endian, low byte first: 1 << 20 is written as 00 00 10 00. The cast to uint32_t makes
    // -2 come out as FE FF FF FF.
    for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
}
// Offsets after the last member name: 4 kinds, 4 types, the library id, then
// the three sizes (+0), the array reference (+12 record, +13 id) and the array
// record (+17 record, +18 id, +22 length, +26 element type).
size_t SizesOffset(const Bytes& plain) {
    // The length byte 5 in front of the name keeps the search from stopping at the Array in
    // NativeArray3d. The literal is split because \x05Array would be read as the hex escape \x5A
    // followed by rray. Then 6 skips the length byte and the name, and 12 the kinds, types and
    // library id.
    return Find(plain, std::string_view("\x05"
                                        "Array",
                                        6)) +
           6 + 12;
}

} // namespace

TEST(NativeArray3dSerializer, RoundTripsPlainAndZipped) {
    NativeArray3d<int> grid = Sample();
    for (bool zip : {false, true}) {
        Bytes bytes = NativeArray3dSerializer::Serialize(grid, zip);
        ASSERT_GE(bytes.size(), 3u);
        EXPECT_EQ(bytes[0], zip ? 1 : 0);
        if (zip) {
            EXPECT_EQ(bytes[1], 0x1F);
            EXPECT_EQ(bytes[2], 0x8B);
        }
        NativeArray3d<int> back = NativeArray3dSerializer::Deserialize(bytes);
        ExpectSame(grid, back);
        back.Dispose();
    }
    grid.Dispose();
}

TEST(NativeArray3dSerializer, EdgeCasesOfTheFlagAndEmptyInput) {
    // Empty input is not an error: it gives a grid without storage, like a default one.
    EXPECT_FALSE(NativeArray3dSerializer::Deserialize({}).IsCreated());

    NativeArray3d<int> one(1, 1, 1);
    Bytes plain = NativeArray3dSerializer::Serialize(one, false);
    NativeArray3d<int> back = NativeArray3dSerializer::Deserialize(plain);
    EXPECT_EQ(back.SizeX * back.SizeY * back.SizeZ, 1);
    EXPECT_EQ(back(0, 0, 0), 0);
    back.Dispose();

    plain[0] = 2; // anything but 1 means plain
    back = NativeArray3dSerializer::Deserialize(plain);
    EXPECT_TRUE(back.IsCreated());
    back.Dispose();
    one.Dispose();
}

TEST(NativeArray3dSerializer, WritesTheStandardRecordLayout) {
    NativeArray3d<int> one(1, 1, 1);
    // Byte 0 is the flag, so the 17-byte stream header fills offsets 1 to 17 and the library
    // record starts at offset 18.
    Bytes b = NativeArray3dSerializer::Serialize(one, false);
    // Header: record 0, root 1, header -1, version 1.0; then library record 12 with id 2.
    Bytes head = {0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 12, 2, 0, 0, 0};
    EXPECT_TRUE(std::equal(head.begin(), head.end(), b.begin()));
    // The class name is longer than 127 bytes: its length takes two bytes.
    size_t name = Find(b, "VoxelEngine.NativeArray3d");
    // The length is stored seven bits at a time, low bits first, with 0x80 set while more follow.
    // A length of 300 would be AC 02: 300 & 0x7F is 0x2C, plus 0x80, then 300 >> 7 is 2.
    EXPECT_EQ(b[name - 2], (NativeArray3dSerializer::ClassName.size() & 0x7F) | 0x80);
    EXPECT_EQ(b[name - 1], NativeArray3dSerializer::ClassName.size() >> 7);
    EXPECT_EQ(b.back(), 11); // message end
    one.Dispose();
}

TEST(NativeArray3dSerializer, ReadsAssetsOfAnotherImplementation) {
    std::ifstream expected(std::string(KESTRINE_VOXEL_FIXTURES) + "/expected.txt");
    ASSERT_TRUE(expected);
    std::string line;
    int files = 0;
    while (std::getline(expected, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string file;
        int sx, sy, sz, solid, flag;
        unsigned long long sum;
        // Each line gives the file name, three sizes, the number of non-zero cells, the sum of the
        // cells and the expected flag byte.
        fields >> file >> sx >> sy >> sz >> solid >> sum >> flag;
        SCOPED_TRACE(file);
        Bytes bytes = ReadFile(std::string(KESTRINE_VOXEL_FIXTURES) + "/" + file);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes[0], flag);
        NativeArray3d<int> grid = NativeArray3dSerializer::Deserialize(bytes);
        EXPECT_EQ(grid.SizeX, sx);
        EXPECT_EQ(grid.SizeY, sy);
        EXPECT_EQ(grid.SizeZ, sz);
        int count = 0;
        unsigned long long total = 0;
        for (int c : grid.NativeArray.AsSpan()) {
            count += c != 0;
            // Cells are summed as unsigned, so -1 adds 4294967295, and the 64-bit total leaves
            // room for many such cells.
            total += uint32_t(c);
        }
        EXPECT_EQ(count, solid);
        EXPECT_EQ(total, sum);
        // Our writer's output reads back to the same grid.
        NativeArray3d<int> again =
            NativeArray3dSerializer::Deserialize(NativeArray3dSerializer::Serialize(grid, flag == 1));
        ExpectSame(grid, again);
        again.Dispose();
        grid.Dispose();
        ++files;
    }
    // Catches an empty or shortened fixture list, which would otherwise pass with little or
    // nothing checked.
    EXPECT_EQ(files, 2);
}

TEST(NativeArray3dSerializer, RejectsMalformedAssets) {
    NativeArray3d<int> grid = Sample();
    const Bytes plain = NativeArray3dSerializer::Serialize(grid, false);
    grid.Dispose();
    auto edited = [&](const std::function<void(Bytes&)>& edit) {
        Bytes b = plain;
        edit(b);
        return b;
    };
    auto zipped = [](Bytes graph) {
        Bytes out = {1};
        Bytes packed = Host::Gzip::Compress(graph);
        out.insert(out.end(), packed.begin(), packed.end());
        return out;
    };
    const Bytes graph(plain.begin() + 1, plain.end());
    // Zeros pack down to a small gzip stream but unpack to 128 KiB more than MaxCells cells of
    // four bytes, so the reader has to stop on size.
    Bytes bomb = zipped(Bytes(size_t(NativeArray3dSerializer::MaxCells) * 4 + (1 << 17), 0));
    Bytes zippedSample = NativeArray3dSerializer::Serialize(Sample(), true);

    struct Case {
        const char* name;
        Bytes bytes;
        const char* message;
    };
    // The offsets lean on the record layout: the library name follows its record type, a 4-byte id
    // and a length byte, so the record type sits 6 bytes before the name. Setting SizeX from 3 to
    // 2 leaves 24 cells for 2 x 2 x 4 = 16.
    const Case cases[] = {
        {"truncated in the header", Bytes(plain.begin(), plain.begin() + 10), "truncated"},
        {"truncated in the cells", Bytes(plain.begin(), plain.end() - 9), "truncated"},
        {"no message end", Bytes(plain.begin(), plain.end() - 1), "truncated"},
        {"not an object graph", edited([](Bytes& b) { b[1] = 7; }), "no stream header"},
        {"unknown record", edited([&](Bytes& b) { b[Find(b, "com.pellwinder") - 6] = 6; }),
         "unsupported record type 6"},
        {"wrong class", edited([&](Bytes& b) { b[Find(b, "NativeArray3dSerializationData") + 5] = 'X'; }),
         "not the voxel grid record"},
        {"wrong library", edited([&](Bytes& b) { b[Find(b, "pellwinder")] = 'q'; }), "from library"},
        {"wrong member", edited([&](Bytes& b) { b[Find(b, "SizeY") + 4] = 'Q'; }), "unexpected member"},
        {"cells not Int32", edited([&](Bytes& b) { b[SizesOffset(b) + 26] = 9; }), "element type 9"},
        {"cell array too short for the sizes", edited([&](Bytes& b) { PutInt(b, SizesOffset(b), 2); }),
         "holds 24 cells, but SizeX x SizeY x SizeZ is 16"},
        {"negative size", edited([&](Bytes& b) { PutInt(b, SizesOffset(b) + 4, -2); }), "out of range"},
        {"absurd sizes", edited([&](Bytes& b) {
             // Three sizes of 1 << 20 multiply to 2^60, which is 0 in the low 32 bits, so a check
             // on a 32-bit product would not see it as too large.
             for (int i = 0; i < 3; ++i) PutInt(b, SizesOffset(b) + 4 * i, 1 << 20);
         }),
         "out of range"},
        {"absurd array length", edited([&](Bytes& b) { PutInt(b, SizesOffset(b) + 22, 1 << 30); }), "out of range"},
        {"dangling array reference", edited([&](Bytes& b) { PutInt(b, SizesOffset(b) + 13, 77); }), "not in the graph"},
        {"root is not the record", edited([&](Bytes& b) { PutInt(b, 2, 5); }), "root object"},
        {"huge string length", edited([&](Bytes& b) {
             size_t at = Find(b, "com.pellwinder") - 1;
             // 0xFF says that the length goes on, so the next byte, the letter c (0x63), is taken
             // into it: 127 + 99 * 128 = 12799, far past the end of the data.
             b[at] = 0xFF;
         }),
         "bytes long"},
        {"damaged gzip",
         [&] {
             Bytes b = zippedSample;
             // Starts beyond the flag byte and the 10-byte gzip header and stops before the 8-byte
             // trailer, so the damage falls in the compressed data.
             for (size_t i = 12; i < b.size() - 8; i += 3) b[i] ^= 0x5A;
             return b;
         }(),
         "gzip"},
        {"truncated gzip", Bytes(zippedSample.begin(), zippedSample.begin() + zippedSample.size() / 2), "gzip"},
        {"gzip bomb", bomb, "exceeds"},
        {"gzip of garbage", zipped(Bytes{1, 2, 3}), "no stream header"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A grid coming back is a failure, and so is an exception of another type than
        // VoxelAssetError, which is not caught here.
        try {
            NativeArray3d<int> result = NativeArray3dSerializer::Deserialize(c.bytes);
            ADD_FAILURE() << "read a grid of " << result.SizeX << " x " << result.SizeY << " x " << result.SizeZ;
            result.Dispose();
        } catch (const VoxelAssetError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(NativeArray3dSerializer, DemoAssetsLoad) {
    namespace fs = std::filesystem;
    int assets = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KESTRINE_CONTENT_DIR) / "Voxels")) {
        if (entry.path().extension() != ".bytes") continue;
        SCOPED_TRACE(entry.path().string());
        NativeArray3d<int> grid = NativeArray3dSerializer::Deserialize(ReadFile(entry.path().string()));
        EXPECT_GT(grid.SizeX * grid.SizeY * grid.SizeZ, 0);
        int solid = 0;
        for (int c : grid.NativeArray.AsSpan()) solid += c != 0;
        EXPECT_GT(solid, 0);
        grid.Dispose();
        ++assets;
    }
    // Without a minimum count, a content directory holding no .bytes files would pass.
    EXPECT_GE(assets, 3);
}
