// Writes the game's sounds into content/Sounds/: every one synthesised here
// (tones, noise bursts, hums), so the game ships no recorded audio.
//
//   soundgen [content-dir]      (default: the source tree's content/)
//
// The same source gives the same files: noise comes from a fixed-seed LCG.
#include "host/audio/WavFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Samples per second for each sound; it turns sample indexes into seconds, and the filter
// coefficient depends on it too.
constexpr int kRate = 22050;
constexpr double kTau = 2.0 * std::numbers::pi;

// A linear congruential generator modulo 2^32: the unsigned state wraps by itself, and the
// sequence depends on nothing but the seed.
class Noise {
public:
    explicit Noise(uint32_t seed) : _state(seed) {}
    double Next() { // -1..1
        _state = _state * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after short periods, so the bottom eight are
        // dropped. The 24 left run from 0 to 16777215; divided by 8388608 they give 0 to just
        // under 2, and the shift by 1 centres them on zero.
        return static_cast<double>(_state >> 8) / double(1u << 23) - 1.0;
    }

private:
    uint32_t _state;
};

using Synth = std::function<double(double t, Noise& noise)>;

// One output file and the function that computes its samples. Synths that fade over a fixed time,
// such as 0.6 s in the voice, repeat the length given here, so change both together.
struct Sound {
    const char* file;
    double seconds;
    bool loop; // loops fade their edges into each other
    Synth synth;
};

// A straight rise to 1 over attack seconds, multiplied by a decay that already runs from t = 0.
// Both times are in seconds and must be above zero, since both are divisors.
double Env(double t, double attack, double decay) { return std::min(1.0, t / attack) * std::exp(-t / decay); }

// A one-pole low-pass over noise, for rumbles and footsteps.
Synth FilteredNoise(double cutoff, double gain, const std::function<double(double)>& envelope) {
    // The filter needs the last output for the next sample. The returned lambda cannot change a
    // value it captured by copy, and std::function gets copied into the table, so the value lives
    // behind a shared pointer that each copy uses.
    auto state = std::make_shared<double>(0.0);
    // Share of the gap to the new input that is closed in one sample. At 300 Hz it is about 0.08,
    // which leaves a slow rumble; at 3500 Hz about 0.63, which lets much more hiss through.
    const double a = 1.0 - std::exp(-kTau * cutoff / kRate);
    // Must be called once per sample and in time order, because each call moves the filter on by
    // one step.
    return [=](double t, Noise& n) {
        *state += a * (n.Next() - *state);
        return *state * gain * envelope(t);
    };
}

// Each call builds the table anew, with filters that start from zero.
std::vector<Sound> Sounds() {
    return {
        {"UiClick.wav", 0.08, false, [](double t, Noise&) { return std::sin(kTau * 1800 * t) * Env(t, 0.002, 0.02); }},
        {"UiChime.wav", 0.5, false,
         [](double t, Noise&) {
             // The second note joins at 0.12 s while the first goes on; the factor 0.5 keeps the
             // two together within -1..1.
             return 0.5 * (std::sin(kTau * 880 * t) + (t > 0.12 ? std::sin(kTau * 1320 * t) : 0.0)) *
                    Env(t, 0.005, 0.15);
         }},
        {"UiFail.wav", 0.6, false,
         [](double t, Noise&) { return std::sin(kTau * (440 - 200 * t) * t) * Env(t, 0.01, 0.25); }},
        {"UiTick.wav", 0.04, false, [](double t, Noise& n) { return n.Next() * Env(t, 0.001, 0.006); }},
        {"Footstep.wav", 0.18, false, FilteredNoise(900, 2.5, [](double t) { return Env(t, 0.004, 0.04); })},
        {"Punch.wav", 0.25, false,
         [](double t, Noise& n) { return (0.6 * std::sin(kTau * 90 * t) + 0.4 * n.Next()) * Env(t, 0.002, 0.06); }},
        {"AmbienceCity.wav", 3.0, true,
         FilteredNoise(300, 1.6, [](double t) { return 0.5 + 0.15 * std::sin(kTau * t / 3.0); })},
        {"AmbienceOcean.wav", 3.0, true,
         FilteredNoise(500, 1.8,
                       [](double t) { return 0.3 + 0.3 * std::pow(std::sin(std::numbers::pi * t / 3.0), 2); })},
        {"AmbienceHouse.wav", 3.0, true,
         [](double t, Noise& n) { return 0.05 * std::sin(kTau * 60 * t) + 0.02 * n.Next(); }},
        {"Music.wav", 6.0, true,
         [](double t, Noise&) {
             // A slow arpeggio over A minor, F, C and G, a bar each.
             static const double chords[4][3] = {
                 {220, 261.6, 329.6}, {174.6, 220, 261.6}, {261.6, 329.6, 392}, {196, 246.9, 293.7}};
             // Four bars of 1.5 s fill the 6 s loop, and each bar has six steps of 0.25 s, so its
             // three notes play twice. At t = 2.1 the bar is 1, inBar 0.6, step 2 and inStep 0.1,
             // which plays 261.6 Hz.
             const int bar = static_cast<int>(t / 1.5) % 4;
             const double inBar = std::fmod(t, 1.5);
             const int step = static_cast<int>(inBar / 0.25) % 3;
             const double inStep = std::fmod(inBar, 0.25);
             const double* chord = chords[bar];
             // The envelope restarts with each step, so each note is plucked, while the bass, an
             // octave below the chord's first note, sounds without a break.
             return 0.35 * std::sin(kTau * chord[step] * t) * Env(inStep, 0.01, 0.2) +
                    0.12 * std::sin(kTau * chord[0] / 2 * t);
         }},
        {"Engine.wav", 1.0, true,
         [](double t, Noise& n) {
             double v = 0;
             // Harmonics of 55 Hz at strength 1/h approach a sawtooth. Their strengths add up to
             // 2.45, so 0.35 of that plus the noise stays below 1.
             for (int h = 1; h <= 6; ++h) v += std::sin(kTau * 55 * h * t) / h;
             return 0.35 * v + 0.05 * n.Next();
         }},
        {"Skid.wav", 1.0, true, FilteredNoise(2500, 1.2, [](double) { return 0.6; })},
        {"Siren.wav", 2.0, true,
         [](double t, Noise&) {
             const double f = 700 + 300 * std::sin(kTau * t / 2.0);
             return 0.4 * std::sin(kTau * f * t);
         }},
        {"Crash.wav", 0.6, false, FilteredNoise(1800, 3.0, [](double t) { return Env(t, 0.002, 0.12); })},
        {"Explosion.wav", 1.5, false, FilteredNoise(200, 4.0, [](double t) { return Env(t, 0.005, 0.4); })},
        {"GlassBreak.wav", 0.7, false,
         [](double t, Noise& n) {
             return (0.5 * n.Next() + 0.3 * std::sin(kTau * 3100 * t) + 0.2 * std::sin(kTau * 4700 * t)) *
                    Env(t, 0.001, 0.12);
         }},
        {"Fire.wav", 2.0, true, FilteredNoise(700, 1.5, [](double t) { return 0.4 + 0.2 * std::sin(kTau * 3 * t); })},
        {"Water.wav", 2.0, true, FilteredNoise(3000, 0.8, [](double) { return 0.5; })},
        {"Shot.wav", 0.4, false, FilteredNoise(3500, 3.0, [](double t) { return Env(t, 0.001, 0.05); })},
        {"ShotHeavy.wav", 0.7, false, FilteredNoise(900, 4.0, [](double t) { return Env(t, 0.001, 0.15); })},
        {"Swing.wav", 0.3, false,
         FilteredNoise(1200, 1.5, [](double t) { return std::sin(std::numbers::pi * t / 0.3); })},
        {"Chainsaw.wav", 1.0, true,
         [](double t, Noise& n) { return 0.4 * std::copysign(1.0, std::sin(kTau * 110 * t)) * 0.5 + 0.1 * n.Next(); }},
        {"Equip.wav", 0.15, false,
         [](double t, Noise& n) { return (0.5 * std::sin(kTau * 600 * t) + 0.5 * n.Next()) * Env(t, 0.001, 0.03); }},
        {"Voice.wav", 0.6, false,
         [](double t, Noise&) {
             const double f = 140 + 30 * std::sin(kTau * 3 * t);
             double v = 0;
             // Harmonics near 700 Hz come through loudest, like a vowel's resonance. With f at 140
             // the fifth lies right on 700 and has weight 1, while the first is 560 Hz away and
             // gets about 0.25.
             for (int h = 1; h <= 8; ++h) v += std::sin(kTau * f * h * t) * std::exp(-std::abs(f * h - 700) / 400.0);
             return 0.25 * v * std::sin(std::numbers::pi * t / 0.6);
         }},
        {"Hurt.wav", 0.35, false,
         [](double t, Noise&) { return 0.5 * std::sin(kTau * (300 - 250 * t) * t) * Env(t, 0.005, 0.12); }},
        {"PhoneRing.wav", 1.0, true,
         [](double t, Noise&) {
             return std::fmod(t, 1.0) < 0.4 ? 0.3 * (std::sin(kTau * 480 * t) + std::sin(kTau * 620 * t)) : 0.0;
         }},
        {"Typing.wav", 0.3, true, [](double t, Noise& n) { return n.Next() * Env(std::fmod(t, 0.075), 0.001, 0.008); }},
    };
}

Host::WavData Render(const Sound& sound) {
    Host::WavData wav;
    wav.sampleRate = kRate;
    // The cast drops a part sample: 0.35 s gives 7717.5, hence 7717 samples.
    const int count = static_cast<int>(sound.seconds * kRate);
    wav.samples.resize(count);
    // A new generator with the same seed for each sound, so adding or reordering table entries
    // leaves the noise in the others unchanged.
    Noise noise(12345u);
    const int edge = sound.loop ? kRate / 50 : 0; // 20 ms
    for (int i = 0; i < count; ++i) {
        double v = sound.synth(double(i) / kRate, noise);
        // The gain climbs from 0 at the first sample to 1 at sample 441 and falls back to 0 at the
        // last. Both ends of a loop meet at silence, so the seam does not click.
        if (edge) v *= std::min(1.0, std::min(i, count - 1 - i) / double(edge));
        // Some filter gains push the value past 1, so it is clamped before the cast, where it
        // could otherwise leave the 16-bit range. Full scale becomes 26214, which leaves some
        // headroom.
        wav.samples[i] = static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 0.8 * 32767));
    }
    return wav;
}

} // namespace

int main(int argc, char** argv) {
    const std::filesystem::path content = argc > 1 ? argv[1] : KESTRINE_CONTENT_DIR;
    const std::filesystem::path folder = content / "Sounds";
    // Creates missing parent folders as well and accepts a folder that exists; a failure throws.
    std::filesystem::create_directories(folder);
    for (const Sound& sound : Sounds()) {
        std::string error;
        // The first failed write ends the run with exit code 1; files written before it stay.
        if (!Host::WriteWav(folder / sound.file, Render(sound), error)) {
            std::fprintf(stderr, "%s: %s\n", sound.file, error.c_str());
            return 1;
        }
    }
    std::printf("wrote %zu sounds to %s\n", Sounds().size(), folder.string().c_str());
    return 0;
}
