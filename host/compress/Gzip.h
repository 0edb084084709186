// gzip (RFC 1952) streams, on zlib. Decompression always has an output cap,
// so a small damaged or hostile file cannot make us allocate without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace Host {

class GzipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Gzip {
public:
    static std::vector<uint8_t> Compress(std::span<const uint8_t> data);
    // Throws GzipError on a damaged or truncated stream, or when the output
    // would grow beyond maxSize bytes. Bytes after the end of the first gzip
    // member are ignored.
    static std::vector<uint8_t> Decompress(std::span<const uint8_t> data, size_t maxSize);
};

} // namespace Host
