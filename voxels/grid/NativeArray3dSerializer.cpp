/*
 * Writes a voxel grid as a flag byte plus an object graph, packed on request, and reads it back.
 * Deserialize unpacks if the flag says so and hands the graph to ReadGraph, which walks the
 * records with one Reader up to the end record. Only then does it pair the root record with its
 * cell array and compare the sizes with the cell count. A failed check ends in Fail, so no
 * half-read grid gets out.
 */
#include "voxels/grid/NativeArray3dSerializer.h"

#include "host/compress/Gzip.h"

#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

namespace VoxelEngine {
namespace {

// MS-NRBF record types and enumerations this format uses.
enum RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithMembersAndTypes = 5,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ArraySinglePrimitive = 15,
};
enum BinaryType : uint8_t { BinaryTypePrimitive = 0, BinaryTypePrimitiveArray = 7 };
constexpr uint8_t PrimitiveInt32 = 8;
// Cap in bytes on each string read: library, class and member names alike.
constexpr int MaxNameLength = 4096;
// The graph around the cells is a few hundred bytes.
constexpr size_t MaxGraphBytes = size_t(NativeArray3dSerializer::MaxCells) * 4 + (1 << 16);

// Does not return, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void Fail(const std::string& what) { throw VoxelAssetError("Voxel asset: " + what); }

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : _bytes(bytes) {}

    size_t Position() const { return _pos; }
    // Cannot wrap below zero: _pos moves only after Need has confirmed that the bytes exist.
    size_t Left() const { return _bytes.size() - _pos; }

    // Compares with the bytes left instead of adding count to _pos, so a huge count cannot wrap
    // around and pass.
    void Need(size_t count, const char* what) {
        if (count > Left()) Fail("truncated at byte " + std::to_string(_pos) + " while reading " + what);
    }
    uint8_t Byte(const char* what) {
        Need(1, what);
        return _bytes[_pos++];
    }
    int32_t Int32(const char* what) {
        Need(4, what);
        // Little-endian, assembled unsigned so that a high top byte does not shift into a sign
        // bit. Bytes FE FF FF FF give -2.
        uint32_t v = uint32_t(_bytes[_pos]) | uint32_t(_bytes[_pos + 1]) << 8 | uint32_t(_bytes[_pos + 2]) << 16 |
                     uint32_t(_bytes[_pos + 3]) << 24;
        _pos += 4;
        return static_cast<int32_t>(v);
    }
    // Length-prefixed string; the length is 7-bit encoded in up to five bytes.
    std::string_view String(const char* what) {
        uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 28) Fail(std::string("bad string length of ") + what);
            uint8_t b = Byte(what);
            // The fifth byte starts at bit 28, where only four bits still fit in 32. A set high
            // nibble would overflow the length or announce a sixth byte.
            if (shift == 28 && (b & 0xF0) != 0) Fail(std::string("bad string length of ") + what);
            length |= uint32_t(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (length > MaxNameLength) Fail(std::string(what) + " is " + std::to_string(length) + " bytes long");
        Need(length, what);
        // The view points into the input, so it is valid only as long as those bytes are;
        // ReadGraph copies the library names it keeps.
        std::string_view s(reinterpret_cast<const char*>(_bytes.data() + _pos), length);
        _pos += length;
        return s;
    }
    const uint8_t* Take(size_t count, const char* what) {
        Need(count, what);
        const uint8_t* p = _bytes.data() + _pos;
        _pos += count;
        return p;
    }

private:
    std::span<const uint8_t> _bytes;
    size_t _pos = 0;
};

struct CellArray {
    int32_t length = 0;
    NativeArray<int> cells;
};

// After ReadVoxelRecord exactly one of arrayRef and inlineArray is set, because a null or any
// other value for the array fails there. The sizes are in X, Y, Z order whatever order the members
// had.
struct VoxelRecord {
    int32_t objectId = 0;
    int32_t sizes[3] = {0, 0, 0};
    std::optional<int32_t> arrayRef; // id of the cell array
    std::optional<CellArray> inlineArray;
};

// Expects the record type byte to be consumed already, as both callers do to choose this path.
CellArray ReadArraySinglePrimitive(Reader& r, int32_t& objectId) {
    objectId = r.Int32("array object id");
    int32_t length = r.Int32("array length");
    uint8_t type = r.Byte("array element type");
    if (type != PrimitiveInt32) Fail("cell array has element type " + std::to_string(type) + ", expected Int32");
    // Must come before the conversion to size_t, which would turn a negative length into a huge
    // byte count. Take then confirms that the cells are present before storage for them is
    // allocated.
    if (length < 0 || length > NativeArray3dSerializer::MaxCells)
        Fail("cell array length " + std::to_string(length) + " is out of range");
    const uint8_t* p = r.Take(size_t(length) * 4, "cell array");
    CellArray array;
    array.length = length;
    array.cells = NativeArray<int>(length);
    int* cells = array.cells.Data();
    for (int32_t i = 0; i < length; ++i, p += 4)
        cells[i] = static_cast<int>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    return array;
}

// Starts after the type byte. Names, kinds and types come as three separate runs, followed by the
// library id and the values, all in the same member order. The library must have been defined by
// an earlier record.
VoxelRecord ReadVoxelRecord(Reader& r, const std::unordered_map<int32_t, std::string>& libraries) {
    VoxelRecord record;
    record.objectId = r.Int32("object id");
    std::string_view className = r.String("class name");
    if (className != NativeArray3dSerializer::ClassName)
        Fail("root object is of class \"" + std::string(className) + "\", not the voxel grid record");
    int32_t memberCount = r.Int32("member count");
    if (memberCount != 4) Fail("voxel grid record has " + std::to_string(memberCount) + " members, expected 4");
    static constexpr std::string_view names[] = {"SizeX", "SizeY", "SizeZ", "Array"};
    // Maps a member's place in the record to its index in names. If Array is listed first, slot[0]
    // is 3 and the first value is read as the cell array.
    int slot[4];
    bool seen[4] = {false, false, false, false};
    for (int i = 0; i < memberCount; ++i) {
        std::string_view name = r.String("member name");
        int found = -1;
        for (int k = 0; k < 4; ++k)
            if (name == names[k]) found = k;
        // Four members, each known and none repeated, means that all four are present, so no size
        // is left at its default.
        if (found < 0 || seen[found]) Fail("voxel grid record has an unexpected member \"" + std::string(name) + "\"");
        seen[found] = true;
        slot[i] = found;
    }
    uint8_t kinds[4];
    for (int i = 0; i < memberCount; ++i) {
        kinds[i] = r.Byte("member kind");
        uint8_t expected = slot[i] == 3 ? BinaryTypePrimitiveArray : BinaryTypePrimitive;
        if (kinds[i] != expected)
            Fail("member " + std::string(names[slot[i]]) + " has kind " + std::to_string(kinds[i]));
    }
    // For the three sizes this byte is the type of the value, for Array the type of its elements;
    // both have to be Int32.
    for (int i = 0; i < memberCount; ++i)
        if (r.Byte("member type") != PrimitiveInt32)
            Fail("member " + std::string(names[slot[i]]) + " is not of type Int32");
    int32_t libraryId = r.Int32("library id");
    auto library = libraries.find(libraryId);
    if (library == libraries.end())
        Fail("voxel grid record names library " + std::to_string(libraryId) + ", which is not defined");
    if (library->second != NativeArray3dSerializer::LibraryName)
        Fail("voxel grid record is from library \"" + library->second + "\"");

    for (int i = 0; i < memberCount; ++i) {
        if (slot[i] < 3) {
            record.sizes[slot[i]] = r.Int32("grid size");
            continue;
        }
        uint8_t type = r.Byte("cell array value");
        if (type == MemberReference) {
            record.arrayRef = r.Int32("cell array reference");
        } else if (type == ArraySinglePrimitive) {
            // The id is dropped: an array stored inside the record needs no reference to find it.
            int32_t id;
            record.inlineArray = ReadArraySinglePrimitive(r, id);
        } else if (type == ObjectNull) {
            Fail("voxel grid record has no cell array");
        } else {
            Fail("unexpected record type " + std::to_string(type) + " for the cell array");
        }
    }
    return record;
}

NativeArray3d<int> ReadGraph(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    if (r.Byte("header") != SerializedStreamHeader) Fail("not an object graph: no stream header");
    int32_t rootId = r.Int32("root id");
    // Read only to move past it.
    r.Int32("header id");
    int32_t major = r.Int32("major version");
    int32_t minor = r.Int32("minor version");
    if (major != 1 || minor != 0)
        Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));

    std::unordered_map<int32_t, std::string> libraries;
    std::optional<VoxelRecord> record;
    std::optional<CellArray> array;
    int32_t arrayId = 0;
    for (bool end = false; !end;) {
        // Taken before the type byte, so the error below names the start of the record.
        size_t at = r.Position();
        uint8_t type = r.Byte("record type");
        switch (type) {
        case BinaryLibrary: {
            int32_t id = r.Int32("library id");
            std::string_view name = r.String("library name");
            if (!libraries.emplace(id, std::string(name)).second)
                Fail("library id " + std::to_string(id) + " is defined twice");
            break;
        }
        case ClassWithMembersAndTypes:
            if (record) Fail("more than one object in the graph");
            record = ReadVoxelRecord(r, libraries);
            break;
        case ArraySinglePrimitive:
            if (array) Fail("more than one cell array in the graph");
            array = ReadArraySinglePrimitive(r, arrayId);
            break;
        // The only way out of the loop without an error; a graph that lacks this record fails as
        // truncated.
        case MessageEnd:
            end = true;
            break;
        // An unknown record cannot be skipped, as its length is not known.
        default:
            Fail("unsupported record type " + std::to_string(type) + " at byte " + std::to_string(at));
        }
    }

    if (!record) Fail("the graph holds no voxel grid record");
    if (record->objectId != rootId) Fail("the root object " + std::to_string(rootId) + " is not the voxel grid record");
    CellArray cells;
    // Resolved after the loop, so a separate array may come before or after the grid record. Its
    // id must match the reference and differ from the grid record's own id.
    if (record->inlineArray) {
        cells = std::move(*record->inlineArray);
    } else if (array && record->arrayRef && *record->arrayRef == arrayId && arrayId != record->objectId) {
        cells = std::move(*array);
    } else {
        Fail("the cell array " + std::to_string(record->arrayRef.value_or(0)) + " is not in the graph");
    }

    const int32_t sx = record->sizes[0], sy = record->sizes[1], sz = record->sizes[2];
    for (int32_t size : record->sizes)
        if (size < 0 || size > NativeArray3dSerializer::MaxSize)
            Fail("grid size " + std::to_string(sx) + " x " + std::to_string(sy) + " x " + std::to_string(sz) +
                 " is out of range");
    // With sides of at most 1024 the product stays within 2^30. An exact match keeps every valid
    // coordinate inside the storage; a side of 0 needs an empty array.
    long long expected = (long long)sx * sy * sz;
    if (expected != cells.length)
        Fail("the cell array holds " + std::to_string(cells.length) + " cells, but SizeX x SizeY x SizeZ is " +
             std::to_string(expected));
    return NativeArray3d<int>(sx, sy, sz, std::move(cells.cells));
}

class Writer {
public:
    std::vector<uint8_t> bytes;
    void Byte(uint8_t b) { bytes.push_back(b); }
    void Int32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC
    // 02. The do loop makes an empty string still write its zero length byte.
    void String(std::string_view s) {
        auto length = static_cast<uint32_t>(s.size());
        do {
            uint8_t b = length & 0x7F;
            length >>= 7;
            Byte(length ? (b | 0x80) : b);
        } while (length);
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
};

} // namespace

std::vector<uint8_t> NativeArray3dSerializer::Serialize(const NativeArray3d<int>& grid, bool zip) {
    NativeArray3dSerializationData<int> data(grid);
    // Each id is written where the object is defined and where it is referred to; ReadGraph
    // rejects the graph if the pairs differ.
    constexpr int32_t rootId = 1, libraryId = 2, arrayId = 3;
    Writer w;
    w.Byte(SerializedStreamHeader);
    w.Int32(rootId);
    w.Int32(-1);
    // Version 1.0, the only one ReadGraph accepts.
    w.Int32(1);
    w.Int32(0);
    w.Byte(BinaryLibrary);
    w.Int32(libraryId);
    w.String(LibraryName);
    w.Byte(ClassWithMembersAndTypes);
    w.Int32(rootId);
    w.String(ClassName);
    w.Int32(4);
    for (auto name : {"SizeX", "SizeY", "SizeZ", "Array"}) w.String(name);
    for (uint8_t kind : {BinaryTypePrimitive, BinaryTypePrimitive, BinaryTypePrimitive, BinaryTypePrimitiveArray})
        w.Byte(kind);
    for (int i = 0; i < 4; ++i) w.Byte(PrimitiveInt32);
    w.Int32(libraryId);
    w.Int32(data.SizeX);
    w.Int32(data.SizeY);
    w.Int32(data.SizeZ);
    // The cells follow as a record of their own, so only their id goes here.
    w.Byte(MemberReference);
    w.Int32(arrayId);
    w.Byte(ArraySinglePrimitive);
    w.Int32(arrayId);
    w.Int32(static_cast<int32_t>(data.Array.size()));
    w.Byte(PrimitiveInt32);
    // Four bytes per cell plus the end record, so the loop does not reallocate.
    w.bytes.reserve(w.bytes.size() + data.Array.size() * 4 + 1);
    for (int cell : data.Array) w.Int32(cell);
    w.Byte(MessageEnd);

    std::vector<uint8_t> out;
    if (!zip) {
        out.reserve(w.bytes.size() + 1);
        out.push_back(0);
        out.insert(out.end(), w.bytes.begin(), w.bytes.end());
        return out;
    }
    std::vector<uint8_t> packed = Host::Gzip::Compress(w.bytes);
    out.reserve(packed.size() + 1);
    out.push_back(1);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

NativeArray3d<int> NativeArray3dSerializer::Deserialize(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return {};
    // Any flag other than 1 is read as a plain graph.
    if (bytes[0] != 1) return ReadGraph(bytes.subspan(1));
    std::vector<uint8_t> graph;
    try {
        // The limit passed is 4,194,304 cells of four bytes plus 65,536 bytes for the rest of the
        // graph.
        graph = Host::Gzip::Decompress(bytes.subspan(1), MaxGraphBytes);
    } catch (const Host::GzipError& e) {
        // Rethrown as VoxelAssetError, so callers handle one error type for packed and plain
        // assets.
        Fail(e.what());
    }
    return ReadGraph(graph);
}

} // namespace VoxelEngine
