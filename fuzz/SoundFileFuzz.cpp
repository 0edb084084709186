// Feeds arbitrary bytes to the sound project parser and the WAV reader (the
// first byte picks which): neither may throw or crash. A read WAV holds
// whole frames of one or two channels at a rate it accepts.
#include "host/audio/SoundProject.h"
#include "host/audio/WavFile.h"
#include "host/log/Log.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const bool quiet = [] {
        Host::Log::SetMinLevel(Host::LogLevel::Error); // bad entries warn; keep the run's output short
        return true;
    }();
    (void)quiet;
    std::string error;
    if (data[0] & 1u) {
        const std::vector<uint8_t> bytes(data + 1, data + size);
        if (const auto wav = Host::ParseWav(bytes, error)) {
            if (wav->channels < 1 || wav->channels > 2 || wav->samples.empty() ||
                wav->samples.size() % static_cast<size_t>(wav->channels) != 0 || wav->sampleRate < 1000 ||
                wav->sampleRate > 192000)
                std::abort();
        } else if (error.empty()) {
            std::abort();
        }
    } else {
        const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
        if (const auto project = Host::SoundProject::Parse(text, error)) {
            for (const auto& [id, bus] : project->buses)
                if (!(bus.volume >= 0.0f && bus.volume <= 16.0f)) std::abort();
            for (const auto& [id, actions] : project->events)
                for (const Host::SoundAction& action : actions)
                    if (!(action.volume >= 0.0f && action.volume <= 16.0f) || action.fadeMs < 0) std::abort();
            (void)project->SoundFiles();
        } else if (error.empty()) {
            std::abort();
        }
    }
    return 0;
}
