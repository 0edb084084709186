/*
 * Converts between WAV bytes and interleaved 16-bit samples. ReadWav checks the file size, loads
 * the whole file into memory and hands it to ParseWav, which walks the chunks and returns at the
 * first data chunk, so the format chunk must come earlier. WriteWav builds a complete 16-bit PCM
 * file in memory and writes it in one call. Failures come back as nullopt or false with a reason
 * in error.
 */
#include "host/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Host {
namespace {

// ReadWav compares this with the size on disk before loading; ParseWav itself sets no limit.
constexpr std::uintmax_t kMaxWavBytes = 64u * 1024u * 1024u;

// Assembles the value byte by byte, low byte first, so neither the host's byte order nor the
// pointer's alignment matters: 44 AC 00 00 gives 44100. The caller must ensure four readable
// bytes.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

} // namespace

std::optional<WavData> ParseWav(const std::vector<uint8_t>& bytes, std::string& error) {
    // The length test comes first so that both tag comparisons stay inside the buffer.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a RIFF WAVE file";
        return std::nullopt;
    }
    WavData wav;
    bool haveFormat = false;
    bool isFloat = false;
    size_t at = 12;
    // Fewer than 8 bytes left cannot hold a chunk header, so such a tail ends the walk.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = U32(chunk + 4);
        // The loop condition keeps this subtraction from going below zero, and comparing with the
        // remainder avoids adding an untested size to the offset.
        if (size > bytes.size() - at - 8) {
            error = "a chunk runs past the end of the file";
            return std::nullopt;
        }
        const uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below reach body + 15, hence 16 bytes.
            if (size < 16) {
                error = "the format chunk is too short";
                return std::nullopt;
            }
            uint16_t format = U16(body);
            const uint16_t channels = U16(body + 2), bits = U16(body + 14);
            const uint32_t rate = U32(body + 4);
            // The sub-format ends at byte 26. A shorter extensible chunk keeps 0xFFFE and is
            // refused below.
            if (format == 0xFFFE && size >= 26) format = U16(body + 24); // extensible: its sub-format
            const bool pcm16 = format == 1 && bits == 16, float32 = format == 3 && bits == 32;
            if (!(pcm16 || float32) || (channels != 1 && channels != 2) || rate < 1000 || rate > 192000) {
                error = "only 16-bit PCM or 32-bit float, mono or stereo, is read";
                return std::nullopt;
            }
            isFloat = float32;
            wav.channels = channels;
            wav.sampleRate = static_cast<int>(rate);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "the data comes before the format";
                return std::nullopt;
            }
            if (isFloat) {
                // The division drops bytes left over after the last whole sample.
                wav.samples.resize(size / 4);
                for (size_t i = 0; i < wav.samples.size(); ++i) {
                    const uint32_t bitsOf = U32(body + 4 * i);
                    float value = 0.0f;
                    std::memcpy(&value, &bitsOf, sizeof value);
                    // NaN would pass through clamp and has no meaningful integer value, so it
                    // becomes silence, as do infinities.
                    if (!std::isfinite(value)) value = 0.0f;
                    // Full scale maps evenly: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives
                    // 16384.
                    wav.samples[i] = static_cast<int16_t>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767.0f));
                }
            } else {
                wav.samples.resize(size / 2);
                for (size_t i = 0; i < wav.samples.size(); ++i)
                    wav.samples[i] = static_cast<int16_t>(U16(body + 2 * i));
            }
            // Only whole frames: a stereo file cut inside its last frame loses that frame.
            wav.samples.resize(wav.samples.size() - wav.samples.size() % static_cast<size_t>(wav.channels));
            if (wav.samples.empty()) {
                error = "the data chunk holds no whole sample";
                return std::nullopt;
            }
            return wav;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: size 5 advances
        // 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1u);
    }
    error = haveFormat ? "no data chunk" : "no format chunk";
    return std::nullopt;
}

std::optional<WavData> ReadWav(const std::filesystem::path& file, std::string& error) {
    std::error_code code;
    const auto size = std::filesystem::file_size(file, code);
    if (code) {
        error = "cannot be read: " + code.message();
        return std::nullopt;
    }
    if (size > kMaxWavBytes) {
        error = "larger than 64 MB";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open is caught here, because its stream is neither good nor at the
    // end.
    if (!in.good() && !in.eof()) {
        error = "cannot be read";
        return std::nullopt;
    }
    return ParseWav(bytes, error);
}

bool WriteWav(const std::filesystem::path& file, const WavData& wav, std::string& error) {
    std::vector<uint8_t> out;
    const auto dataBytes = static_cast<uint32_t>(wav.samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    Put32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(wav.channels));
    Put32(out, static_cast<uint32_t>(wav.sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    Put32(out, static_cast<uint32_t>(wav.sampleRate * wav.channels * 2));
    Put16(out, static_cast<uint16_t>(wav.channels * 2));
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataBytes);
    for (int16_t s : wav.samples) Put16(out, static_cast<uint16_t>(s));
    std::ofstream file_(file, std::ios::binary | std::ios::trunc);
    file_.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    if (!file_) {
        error = "cannot be written";
        return false;
    }
    return true;
}

} // namespace Host
