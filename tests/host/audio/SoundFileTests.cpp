// The sound project and WAV reader against damaged input: each refuses with
// a reason or keeps a safe value, and nothing throws.
#include "host/audio/AudioId.h"
#include "host/audio/SoundProject.h"
#include "host/audio/WavFile.h"
#include "host/log/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Host {
namespace {

// Joins byte runs in order. The helpers below build on it to write a file chunk by chunk, so a
// test can damage one part and leave the rest correct.
std::vector<uint8_t> Bytes(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}
std::vector<uint8_t> Text(const char* text) { return {text, text + std::strlen(text)}; }
// WAV numbers are little-endian. Shifting the bytes out one by one gives that order on any
// machine.
std::vector<uint8_t> U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
// A 16-byte format chunk with its derived fields filled in: mono 16-bit at 22050 Hz gives 22050 *
// 1 * 16 / 8 = 44100 bytes per second and 2 bytes per frame.
std::vector<uint8_t> Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits) {
    return Bytes({Text("fmt "), U32(16), U16(format), U16(channels), U32(rate), U32(rate * channels * bits / 8),
                  U16(static_cast<uint16_t>(channels * bits / 8)), U16(bits)});
}
// The size always matches the body and no pad byte is added, so a body has to be of even length if
// another chunk is to follow.
std::vector<uint8_t> Data(std::vector<uint8_t> body) { return Bytes({Text("data"), U32(uint32_t(body.size())), body}); }
// The RIFF size counts the four letters of WAVE as well as the chunks, but not its own eight-byte
// header.
std::vector<uint8_t> Riff(std::vector<uint8_t> chunks) {
    return Bytes({Text("RIFF"), U32(uint32_t(chunks.size() + 4)), Text("WAVE"), chunks});
}
// Copies the bit pattern of the float; a cast would convert its value to a whole number instead.
std::vector<uint8_t> FloatSample(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return U32(bits);
}

TEST(WavFile, DamagedFilesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    const std::vector<uint8_t> pcm = Fmt(1, 1, 22050, 16);
    // A size of 0xFFFFFFFF becomes 0 when 1 is added in 32 bits, so a bounds check on such a sum
    // would let the chunk pass. A 16-bit stereo frame takes 4 bytes, so the last case, with 2
    // bytes of data, holds no whole frame.
    const Case cases[] = {
        {"empty", {}, "not a RIFF WAVE file"},
        {"another RIFF kind", Bytes({Text("RIFF"), U32(4), Text("AVI ")}), "not a RIFF WAVE file"},
        {"a chunk past the end", Riff(Bytes({Text("data"), U32(1000), U16(1)})), "runs past the end"},
        {"a chunk size that wraps", Riff(Bytes({Text("LIST"), U32(0xFFFFFFFFu)})), "runs past the end"},
        {"a short format", Riff(Bytes({Text("fmt "), U32(4), U32(0)})), "format chunk is too short"},
        {"8-bit", Riff(Bytes({Fmt(1, 1, 22050, 8), Data({1, 2})})), "only 16-bit PCM"},
        {"compressed", Riff(Bytes({Fmt(2, 1, 22050, 16), Data({1, 2})})), "only 16-bit PCM"},
        {"three channels", Riff(Bytes({Fmt(1, 3, 22050, 16), Data({1, 2})})), "only 16-bit PCM"},
        {"a rate of 0", Riff(Bytes({Fmt(1, 1, 0, 16), Data({1, 2})})), "only 16-bit PCM"},
        {"data before the format", Riff(Bytes({Data({1, 2}), pcm})), "data comes before the format"},
        {"no data", Riff(pcm), "no data chunk"},
        {"no format", Riff(Bytes({Text("LIST"), U32(0)})), "no format chunk"},
        {"an empty data chunk", Riff(Bytes({pcm, Data({})})), "no whole sample"},
        {"half a stereo frame", Riff(Bytes({Fmt(1, 2, 22050, 16), Data({1, 0})})), "no whole sample"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseWav(c.bytes, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(WavFile, ReadsWholeFramesSkipsOtherChunksAndSilencesBadFloats) {
    std::string error;
    // A stereo file cut inside its second frame, behind a padded odd chunk.
    const auto cut = ParseWav(
        Riff(Bytes({Fmt(1, 2, 44100, 16), Text("LIST"), U32(3), {7, 7, 7, 0}, Data({1, 0, 2, 0, 3, 0})})), error);
    ASSERT_TRUE(cut) << error;
    EXPECT_EQ(cut->channels, 2);
    EXPECT_EQ(cut->samples, (std::vector<int16_t>{1, 2}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Format 3 is 32-bit float, the other encoding the reader takes besides 16-bit PCM.
    const auto floats = ParseWav(
        Riff(Bytes({Fmt(3, 1, 48000, 32),
                    Data(Bytes({FloatSample(0.5f), FloatSample(nan), FloatSample(4.0f), FloatSample(-1.0f)}))})),
        error);
    ASSERT_TRUE(floats) << error;
    EXPECT_EQ(floats->sampleRate, 48000);
    // Samples are scaled by 32767: 0.5 gives 16383.5 and rounds to 16384. NaN becomes silence, 4.0
    // is held at full scale, and -1.0 gives -32767.
    EXPECT_EQ(floats->samples, (std::vector<int16_t>{16384, 0, 32767, -32767}));
}

TEST(SoundProject, BrokenTextIsRefusedAndBrokenEntriesKeepSafeValues) {
    struct Case {
        const char* what;
        const char* json;
        bool parses;
    };
    // Two degrees of damage. Text that is no JSON object, or is nested too deeply, is refused as a
    // whole; a bad entry inside a sound object is dropped while the project still parses.
    const Case refused[] = {
        {"not JSON", "{\"events\": ", false},
        {"an array", "[]", false},
        {"a string", "\"events\"", false},
        {"deeply nested",
         "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
         "]]]]]]]]]]]]]]]]]]]",
         false},
        {"events not an object", R"({"events": [1, 2]})", true},
        {"an event not a list", R"({"events": {"a": 5}})", true},
        {"an action not an object", R"({"events": {"a": [7, null]}})", true},
        {"an action of no kind", R"({"events": {"a": [{"volume": 1}]}})", true},
    };
    for (const Case& c : refused) {
        LogCapture log;
        std::string error;
        const auto project = SoundProject::Parse(c.json, error);
        EXPECT_EQ(project.has_value(), c.parses) << c.what << ": " << error;
        if (!c.parses) {
            EXPECT_FALSE(error.empty()) << c.what;
        } else {
            // A broken event may keep its id but must have no actions. The check also holds if the
            // event was left out altogether.
            for (const auto& [id, actions] : project->events) EXPECT_TRUE(actions.empty()) << c.what;
        }
    }

    LogCapture log;
    std::string error;
    // One project with many faults, so that it also shows that a bad entry does not take its
    // neighbours with it. The checks below go through it in the order of the text.
    const auto project = SoundProject::Parse(R"({
        "buses": {"sfx": {"volume": -3, "parent": "sfx"}, "music": {"volume": "loud"}, "ui": 4},
        "events": {"a": [{"play": "Sounds/A.wav", "loop": "yes", "3d": 1, "volume": 1e300, "fadeMs": 1e30},
                         {"stop": 3, "fadeMs": -50},
                         {"busVolume": "sfx", "volume": -1},
                         {"play": "Sounds/B.wav", "switch": "sw", "variants": ["x"]},
                         {"play": "Sounds/C.wav", "pitch": {"min": 0.5}, "gain": 3}]}})",
                                             error);
    ASSERT_TRUE(project) << error;
    // A number out of range moves to the nearest limit, so -3 becomes 0. A value of the wrong
    // type, such as "loud", gives the default of 1.
    EXPECT_FLOAT_EQ(project->buses.at(AudioId("sfx")).volume, 0.0f);
    EXPECT_EQ(project->buses.at(AudioId("sfx")).parentId, 0u); // its own parent: a loop, dropped
    EXPECT_FLOAT_EQ(project->buses.at(AudioId("music")).volume, 1.0f);
    // The bus exists even though its value is no object.
    EXPECT_EQ(project->buses.count(AudioId("ui")), 1u);
    const auto& actions = project->events.at(AudioId("a"));
    // All five actions have to survive, or the indices below would point at the wrong ones.
    ASSERT_EQ(actions.size(), 5u);
    // "yes" and 1 are not JSON booleans, and neither is taken for true.
    EXPECT_FALSE(actions[0].loop);
    EXPECT_FALSE(actions[0].is3d);
    // Volume is capped at 16 and the fade at 600000 ms. 1e30 does not fit an int, so it has to be
    // limited before it is converted.
    EXPECT_FLOAT_EQ(actions[0].volume, 16.0f);
    EXPECT_EQ(actions[0].fadeMs, 600000);
    EXPECT_EQ(actions[1].kind, SoundAction::Kind::Stop);
    EXPECT_EQ(actions[1].targetEvent, AudioId(""));
    EXPECT_EQ(actions[1].fadeMs, 0);
    EXPECT_FLOAT_EQ(actions[2].volume, 0.0f);
    // A variant has to be more than a bare string; the faulty one is left out and the action
    // stays.
    EXPECT_TRUE(actions[3].variants.empty());
    // The pitch object names no parameter and the gain is no object. Both end with parameter id 0,
    // so neither is tied to a parameter.
    EXPECT_EQ(actions[4].pitch.parameterId, 0u);
    EXPECT_EQ(actions[4].gain.parameterId, 0u);
    // The replaced values must not pass silently. The bound is a minimum, so further warnings do
    // not break the test.
    EXPECT_GE(log.Count(LogLevel::Warning), 10);
}

} // namespace
} // namespace Host
