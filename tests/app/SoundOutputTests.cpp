// The real sound output, end to end: the built game, a scripted headless
// walk, OpenAL Soft's wave-file back end recording what would be heard, and
// the saved sound settings of a previous run.
#include "host/audio/WavFile.h"
#include "host/prefs/Prefs.h"
#include "tests/support/TempContent.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

struct Walk {
    std::string out;
    double rms = -1.0; // of the recording, 0..1
};

// A walk of 1500 frames with the given saved settings ("" for a new player).
Walk WalkWithSound(const std::string& savedSettings) {
    const ContentTest::TempContent folder;
    const std::string prefs = (folder.Outside() / "prefs.db").string();
    const std::string wav = (folder.Outside() / "out.wav").string();
    const std::string conf = (folder.Outside() / "alsoft.conf").string();
    if (!savedSettings.empty()) Host::Prefs::Open(prefs)->SetString("PlayerData_SettingsPlayerData", savedSettings);
    std::ofstream(conf) << "[general]\ndrivers = wave\n[wave]\nfile = " << wav << "\n";
    const std::string command = "ALSOFT_CONF=" + conf + " timeout 120 " + std::string(KESTRINE_EXECUTABLE) +
                                " --headless --frames 1500 --sound device --prefs " + prefs +
                                " --input-script " KESTRINE_CONTENT_DIR "/Input/WalkForward.txt 2>&1";
    Walk run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t read = 0;
    while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), read);
    EXPECT_EQ(::pclose(pipe), 0) << run.out;
    std::string error;
    auto recorded = Host::ReadWav(wav, error);
    EXPECT_TRUE(recorded) << error;
    if (!recorded || recorded->samples.empty()) return run;
    double sum = 0.0;
    for (int16_t s : recorded->samples) sum += double(s) * s;
    run.rms = std::sqrt(sum / double(recorded->samples.size())) / 32767.0;
    return run;
}

// Whether the sound line counts `event` (a whole name, not a part of one).
bool Counts(const std::string& line, const std::string& event) {
    return line.find("(" + event + " ") != std::string::npos || line.find(", " + event + " ") != std::string::npos;
}

TEST(SoundOutput, AWalkIsHeardAndTheSavedMutesHoldFromTheFirstFrame) {
    struct Case {
        const char* name;
        const char* saved;
        bool heard;
        const char* counted; // an event the sound line counts
        const char* never;   // an event it must not count
    };
    const Case cases[] = {
        {"new player: footsteps, ambience and music", "", true, "unmute_music", "mute_music"},
        {"music muted: no music is posted", R"({"MuteMusic": true})", true, "mute_music", "unmute_music"},
        {"sounds muted: the music alone", R"({"MuteSounds": true})", true, "sfx_volume_silence", "mute_music"},
        {"both muted: silence", R"({"MuteSounds": true, "MuteMusic": true})", false, "mute_music", "unmute_music"},
    };
    for (const Case& c : cases) {
        const Walk run = WalkWithSound(c.saved);
        const size_t line = run.out.find("Sound: ");
        ASSERT_NE(line, std::string::npos) << c.name << "\n" << run.out;
        const std::string sound = run.out.substr(line, run.out.find('\n', line) - line);
        EXPECT_TRUE(Counts(sound, "player_footstep")) << c.name << ": " << sound;
        EXPECT_TRUE(Counts(sound, c.counted)) << c.name << ": " << sound;
        EXPECT_FALSE(Counts(sound, c.never)) << c.name << ": " << sound;
        EXPECT_NE(sound.find(std::string(c.saved).find("MuteMusic") != std::string::npos ? "music muted" : "music on"),
                  std::string::npos)
            << c.name << ": " << sound;
        if (c.heard)
            EXPECT_GT(run.rms, 0.005) << c.name;
        else
            EXPECT_LT(run.rms, 0.001) << c.name;
    }
}

} // namespace
