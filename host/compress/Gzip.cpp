/*
 * Packs and unpacks gzip data in memory through zlib. Compress does its work in a single deflate
 * call, while Decompress feeds input in pieces and grows the output until the stream ends or
 * maxSize is reached. Failures are thrown as GzipError.
 */
#include "host/compress/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <string>

namespace Host {
namespace {
constexpr int GzipWindowBits = 15 + 16; // 15-bit window, gzip wrapper

// zlib may leave msg null, so the code number stands in.
std::string ZlibMessage(const z_stream& stream, int code) {
    return stream.msg ? std::string(stream.msg) : "zlib error " + std::to_string(code);
}
} // namespace

std::vector<uint8_t> Gzip::Compress(std::span<const uint8_t> data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw GzipError("gzip: cannot start the compressor");
    // avail_in is a uInt, so a larger size would be cut off.
    if (data.size() > std::numeric_limits<uInt>::max()) {
        deflateEnd(&stream);
        throw GzipError("gzip: input too large");
    }
    // deflateBound gives the worst-case size, which lets one Z_FINISH call complete the stream.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())));
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    int code = deflate(&stream, Z_FINISH);
    size_t written = stream.total_out;
    deflateEnd(&stream);
    if (code != Z_STREAM_END) throw GzipError("gzip: compression failed");
    out.resize(written);
    return out;
}

std::vector<uint8_t> Gzip::Decompress(std::span<const uint8_t> data, size_t maxSize) {
    z_stream stream{};
    if (inflateInit2(&stream, GzipWindowBits) != Z_OK) throw GzipError("gzip: cannot start the decompressor");
    // Releases zlib's state on every way out below, including the throws.
    struct End {
        z_stream& s;
        ~End() { inflateEnd(&s); }
    } end{stream};

    std::vector<uint8_t> out;
    size_t inputLeft = data.size();
    const uint8_t* input = data.data();
    constexpr size_t chunk = 1 << 16;
    for (;;) {
        if (stream.avail_in == 0 && inputLeft > 0) {
            auto take = static_cast<uInt>(std::min<size_t>(inputLeft, 1u << 30));
            stream.next_in = const_cast<Bytef*>(input);
            stream.avail_in = take;
            input += take;
            inputLeft -= take;
        }
        // Output of exactly maxSize is allowed: inflate gets one spare byte and must reach the end
        // without filling it.
        if (out.size() >= maxSize) {
            // Full: only the end of the stream may follow.
            uint8_t probe;
            stream.next_out = &probe;
            stream.avail_out = 1;
            int code = inflate(&stream, Z_NO_FLUSH);
            if (code == Z_STREAM_END && stream.avail_out == 1) return out;
            throw GzipError("gzip: decompressed data exceeds " + std::to_string(maxSize) + " bytes");
        }
        size_t old = out.size();
        // Starts at 64 KB and then doubles the total, 64, 128, 256 KB, but never beyond maxSize.
        size_t grow = std::min(std::max(chunk, old), maxSize - old);
        out.resize(old + grow);
        stream.next_out = out.data() + old;
        stream.avail_out = static_cast<uInt>(grow);
        int code = inflate(&stream, Z_NO_FLUSH);
        // Drops the part inflate left unfilled, so out.size() counts only real data.
        out.resize(old + (grow - stream.avail_out));
        if (code == Z_STREAM_END) return out;
        // No progress is possible and no input remains, so the stream stopped early.
        if (code == Z_BUF_ERROR && stream.avail_in == 0 && inputLeft == 0) throw GzipError("gzip: truncated stream");
        if (code != Z_OK && code != Z_BUF_ERROR)
            throw GzipError("gzip: damaged stream (" + ZlibMessage(stream, code) + ")");
        // Spare output space with all input used also means the stream's end is missing.
        if (code == Z_OK && stream.avail_in == 0 && inputLeft == 0 && stream.avail_out != 0)
            throw GzipError("gzip: truncated stream");
    }
}

} // namespace Host
