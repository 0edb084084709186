// WAV files, mono or stereo: 16-bit PCM read for playback and written by
// the sound tool; 32-bit float (also in the extensible header, as OpenAL
// Soft's wave writer records) read as 16-bit. Anything else (compressed
// data, other sample sizes, a damaged header, more than 64 MB) is refused
// with a reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Host {

struct WavData {
    int channels = 1;
    int sampleRate = 44100;
    std::vector<int16_t> samples; // interleaved
};

std::optional<WavData> ReadWav(const std::filesystem::path& file, std::string& error);
std::optional<WavData> ParseWav(const std::vector<uint8_t>& bytes, std::string& error);
bool WriteWav(const std::filesystem::path& file, const WavData& wav, std::string& error);

} // namespace Host
