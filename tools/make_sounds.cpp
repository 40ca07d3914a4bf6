// Writes the game's sound clips into a folder (the build gives it content/sounds/): every
// clip is made here from noise, sines and envelopes, the same bytes on every run, so no
// sound file comes from elsewhere. The two themes are written in music.h.
//
//     make_sounds OUTPUT_FOLDER

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "music.h"
#include "sound_kit.h"

namespace {

using sounds::kTau;
using sounds::Noise;
using sounds::Samples;

constexpr int kRate = 44100;
// Every clip is scaled to this peak: loud enough, never clipped.
constexpr double kPeak = 0.9;

std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }
double timeAt(std::size_t i) { return static_cast<double>(i) / kRate; }

// One-pole filters at the effects' rate; `cutoff` in hertz.
void lowPass(Samples& s, double cutoff) { sounds::lowPass(s, cutoff, kRate); }
void highPass(Samples& s, double cutoff) { sounds::highPass(s, cutoff, kRate); }

// Fast rise, exponential fall: the shape of a hit.
double strike(double t, double attack, double decay) {
    return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

Samples noise(double seconds, std::uint32_t seed) {
    Noise n(seed);
    Samples s(frames(seconds));
    for (double& x : s) x = n.next();
    return s;
}

void shape(Samples& s, double attack, double decay) {
    for (std::size_t i = 0; i < s.size(); ++i) s[i] *= strike(timeAt(i), attack, decay);
}

// Adds a decaying sine whose frequency glides from `from` to `to` hertz.
void addTone(Samples& s, double from, double to, double level, double attack, double decay, double start = 0.0) {
    double phase = 0.0;
    for (std::size_t i = frames(start); i < s.size(); ++i) {
        const double t = timeAt(i) - start;
        const double length = timeAt(s.size()) - start;
        phase += kTau * (from + (to - from) * t / length) / kRate;
        s[i] += level * std::sin(phase) * strike(t, attack, decay);
    }
}

// Silence at both ends keeps the clip from clicking when it starts and stops.
void fadeEdges(Samples& s, double seconds) {
    const std::size_t n = std::min(frames(seconds), s.size() / 2);
    for (std::size_t i = 0; i < n; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// ---- the clips ----

Samples bowRelease() {
    Samples s = noise(0.4, 11);
    highPass(s, 1500.0);
    shape(s, 0.002, 0.02);
    addTone(s, 210.0, 150.0, 0.8, 0.003, 0.09);  // the string's twang
    addTone(s, 420.0, 300.0, 0.3, 0.003, 0.05);
    return s;
}

Samples arrowHit() {
    Samples s = noise(0.3, 23);
    lowPass(s, 1200.0);
    shape(s, 0.001, 0.03);
    addTone(s, 140.0, 90.0, 0.9, 0.002, 0.06);  // the thud into wood or flesh
    return s;
}

Samples gunshot() {
    Samples s = noise(0.7, 37);
    lowPass(s, 4000.0);
    shape(s, 0.001, 0.08);
    addTone(s, 90.0, 40.0, 1.2, 0.002, 0.15);  // the boom under the crack
    return s;
}

// One firing of the motor every thirtieth of a second: a thump of fast-dying resonances and a
// puff of exhaust over a low hum, every other firing a little weaker. Thirty firings fill the
// one-second loop, and every firing has died away before the next, so the loop joins without
// a seam. Rich enough above 150 Hz to be heard on small speakers at the lowest pitch.
Samples engineLoop() {
    constexpr std::size_t kFiring = kRate / 30;
    Samples s(frames(1.0));
    Noise exhaust(91);
    sounds::LowPass puff(1800.0, kRate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double since = timeAt(i % kFiring);
        const double strength = (i / kFiring) % 2 ? 0.8 : 1.0;
        const double thump = 0.9 * std::exp(-since / 0.006) * std::sin(kTau * 140.0 * since) +
                             0.5 * std::exp(-since / 0.004) * std::sin(kTau * 420.0 * since) +
                             0.25 * std::exp(-since / 0.003) * std::sin(kTau * 900.0 * since) +
                             0.35 * std::exp(-since / 0.005) * puff(exhaust.next());
        const double hum = 0.3 * std::sin(kTau * 60.0 * t) + 0.2 * std::sin(kTau * 90.0 * t) + 0.12 * std::sin(kTau * 120.0 * t);
        s[i] = strength * thump + hum;
    }
    return s;
}

struct Surface {
    const char* name;
    double cutoff;  // how dull the step sounds
    double decay;   // how long it lasts
    std::function<void(Samples&, int variant)> colour;
};

Samples footstep(const Surface& surface, int variant, std::uint32_t seed) {
    Samples s = noise(0.22, seed);
    lowPass(s, surface.cutoff);
    shape(s, 0.004, surface.decay);
    if (surface.colour) surface.colour(s, variant);
    return s;
}

const std::vector<Surface>& surfaces() {
    static const std::vector<Surface> list = {
        {"concrete", 3000.0, 0.025, [](Samples& s, int) { highPass(s, 300.0); }},
        {"wood", 1800.0, 0.03, [](Samples& s, int v) { addTone(s, 220.0 + 25.0 * v, 190.0, 0.5, 0.002, 0.04); }},
        {"dirt", 900.0, 0.04, nullptr},
        {"metal", 5000.0, 0.02,
         [](Samples& s, int v) {
             addTone(s, 880.0 + 60.0 * v, 880.0 + 60.0 * v, 0.25, 0.001, 0.08);
             addTone(s, 1390.0 + 40.0 * v, 1390.0 + 40.0 * v, 0.15, 0.001, 0.06);
         }},
        {"sand", 600.0, 0.06, nullptr},
        {"water", 2500.0, 0.05, [](Samples& s, int v) { addTone(s, 500.0 + 80.0 * v, 1100.0, 0.3, 0.01, 0.04, 0.03); }},
    };
    return list;
}

Samples click() {
    Samples s(frames(0.06));
    addTone(s, 2000.0, 1800.0, 1.0, 0.0005, 0.008);
    return s;
}

Samples splash() {
    Samples s = noise(0.9, 71);
    lowPass(s, 3000.0);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] *= strike(timeAt(i), 0.03, 0.2);
    addTone(s, 400.0, 900.0, 0.25, 0.01, 0.05, 0.08);  // bubbles
    addTone(s, 600.0, 1300.0, 0.2, 0.01, 0.04, 0.2);
    return s;
}

// A bite on the hull: a dull crunch with a low thump under it.
Samples bite() {
    Samples s = noise(0.35, 53);
    lowPass(s, 1800.0);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] *= strike(timeAt(i), 0.004, 0.07);
    addTone(s, 140.0, 60.0, 0.8, 0.003, 0.12);
    return s;
}

Samples pickUp() {
    Samples s(frames(0.3));
    addTone(s, 660.0, 660.0, 0.6, 0.005, 0.06);
    addTone(s, 990.0, 990.0, 0.6, 0.005, 0.08, 0.1);
    return s;
}

// A bright note: the tone and two overtones, struck and ringing out.
void addNote(Samples& s, double hz, double level, double decay, double start) {
    addTone(s, hz, hz, level, 0.004, decay, start);
    addTone(s, 2.0 * hz, 2.0 * hz, 0.35 * level, 0.004, decay * 0.6, start);
    addTone(s, 3.0 * hz, 3.0 * hz, 0.15 * level, 0.004, decay * 0.4, start);
}

// A brass note: a saw whose upper harmonics open as it swells and close as it fades.
void addBrass(Samples& s, double hz, double level, double start, double length) {
    constexpr double kRelease = 0.12;
    const std::size_t from = frames(start);
    const std::size_t to = std::min(s.size(), frames(start + length + kRelease));
    for (int k = 1; k <= 10 && k * hz < 0.45 * kRate; ++k) {
        double phase = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            const double t = timeAt(i) - start;
            const double swell = sounds::envelope(t, length, 0.03, kRelease);
            const double brightness = 0.3 + 0.5 * swell * std::exp(-t / 0.4);
            s[i] += level * swell * std::pow(brightness, k - 1) / k * std::sin(phase);
            phase += kTau * k * hz / kRate;
        }
    }
}

// Three quick notes rising into a held major chord with a glint on top: won. Short: it has
// sounded out before the match's sound is paused, one second after a win.
Samples victory() {
    Samples s(frames(0.85));
    const double rising[3] = {392.0, 523.25, 659.25};  // G C E
    for (int n = 0; n < 3; ++n) addBrass(s, rising[n], 0.5, n * 0.09, 0.07);
    for (double hz : {523.25, 659.25, 783.99, 1046.5}) addBrass(s, hz, 0.35, 0.27, 0.36);  // C major
    addTone(s, 130.81, 110.0, 0.6, 0.003, 0.15, 0.27);  // a drum under the chord
    addNote(s, 2093.0, 0.12, 0.2, 0.3);
    addNote(s, 2637.0, 0.08, 0.18, 0.4);
    return s;
}

// Three notes falling a half step at a time, then a last one that wavers and sags: lost.
Samples defeat() {
    Samples s(frames(1.6));
    const double falling[3] = {392.0, 369.99, 349.23};  // G F-sharp F
    for (int n = 0; n < 3; ++n) addBrass(s, falling[n], 0.5, n * 0.26, 0.2);
    constexpr double kLast = 0.78;
    double phase = 0.0, low = 0.0;
    for (std::size_t i = frames(kLast); i < s.size(); ++i) {
        const double t = timeAt(i) - kLast;
        const double hz = 329.63 * (1.0 - 0.06 * std::min(t / 0.7, 1.0));  // E, sagging
        const double wah = 0.6 + 0.4 * std::sin(kTau * 5.0 * t);
        const double swell = sounds::envelope(t, 0.6, 0.03, 0.2);
        phase += kTau * hz / kRate;
        low += kTau * hz / 4.0 / kRate;
        s[i] += swell * (0.5 * std::sin(phase) + 0.25 * wah * std::sin(2.0 * phase) + 0.12 * wah * std::sin(3.0 * phase) +
                         0.3 * std::sin(low));
    }
    return s;
}

// ---- writing ----

bool write(const std::filesystem::path& folder, const std::string& name, Samples s, bool loops, int rate = kRate) {
    if (!loops) fadeEdges(s, 0.002);
    double peak = 0.0;
    for (double x : s) peak = std::max(peak, std::abs(x));
    std::vector<short> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(s[i] * kPeak / peak, -1.0, 1.0) * 32767.0));

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const std::string path = (folder / name).string();
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "make_sounds: cannot write %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    const sf_count_t written = sf_write_short(file, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(file);
    return written == static_cast<sf_count_t>(pcm.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    bool ok = write(folder, "bow_release.wav", bowRelease(), false) && write(folder, "arrow_hit.wav", arrowHit(), false) &&
              write(folder, "gunshot.wav", gunshot(), false) && write(folder, "engine_loop.wav", engineLoop(), true) &&
              write(folder, "click.wav", click(), false) && write(folder, "splash.wav", splash(), false) &&
              write(folder, "bite.wav", bite(), false) &&
              write(folder, "pick_up.wav", pickUp(), false) && write(folder, "victory.wav", victory(), false) &&
              write(folder, "defeat.wav", defeat(), false) &&
              write(folder, "menu_theme.wav", music::menuTheme(), true, music::kRate) &&
              write(folder, "match_theme.wav", music::matchTheme(), true, music::kRate);
    std::uint32_t seed = 100;
    for (const Surface& surface : surfaces())
        for (int variant = 1; ok && variant <= 2; ++variant)
            ok = write(folder, "footstep_" + std::string(surface.name) + "_" + std::to_string(variant) + ".wav",
                       footstep(surface, variant, seed++), false);
    return ok ? 0 : 1;
}
