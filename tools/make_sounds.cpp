// Writes the game's sound clips into a folder (the build gives it content/sounds/): every
// clip is made here from noise, sines and envelopes, the same bytes on every run, so no
// sound file comes from elsewhere.
//
//     make_sounds OUTPUT_FOLDER

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kTau = 2.0 * std::numbers::pi;
// Every clip is scaled to this peak: loud enough, never clipped.
constexpr double kPeak = 0.9;

using Samples = std::vector<double>;

// Our own generator, so that the noise is the same with every standard library.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed ? seed : 1u) {}
    double next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t m_state;
};

std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }
double timeAt(std::size_t i) { return static_cast<double>(i) / kRate; }

// One-pole low pass; `cutoff` in hertz.
void lowPass(Samples& s, double cutoff) {
    const double a = 1.0 - std::exp(-kTau * cutoff / kRate);
    double y = 0.0;
    for (double& x : s) x = y += a * (x - y);
}

void highPass(Samples& s, double cutoff) {
    Samples low = s;
    lowPass(low, cutoff);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] -= low[i];
}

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

// A whole number of cycles of every partial fits the loop, so it joins without a seam.
Samples engineLoop() {
    Samples s(frames(1.0));
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double throb = 0.75 + 0.25 * std::sin(kTau * 25.0 * t);
        s[i] = throb * (std::sin(kTau * 50.0 * t) + 0.6 * std::sin(kTau * 100.0 * t) +
                        0.35 * std::sin(kTau * 150.0 * t) + 0.2 * std::sin(kTau * 300.0 * t));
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

// Eight seconds of a calm arpeggio over four chords; the last notes ring on into the loop's
// start, so it joins without a seam.
Samples musicLoop() {
    const double beat = 0.25;  // seconds per note, sixteen notes a chord
    const double chords[4][3] = {{220.0, 277.18, 329.63},   // A
                                 {196.0, 246.94, 293.66},   // G
                                 {174.61, 220.0, 261.63},   // F
                                 {196.0, 246.94, 293.66}};  // G
    Samples s(frames(8.0));
    for (int chord = 0; chord < 4; ++chord) {
        const double start = chord * 2.0;
        // A soft bass under each chord.
        for (std::size_t i = frames(start); i < frames(start + 1.9); ++i) {
            const double t = timeAt(i) - start;
            s[i] += 0.35 * std::sin(kTau * chords[chord][0] / 2.0 * t) * std::min(t / 0.05, 1.0) * std::exp(-t / 0.8);
        }
        for (int n = 0; n < 8; ++n) {
            const double f = chords[chord][n % 3] * (n >= 3 && n < 6 ? 2.0 : 1.0);
            const double noteStart = start + n * beat;
            for (std::size_t i = frames(noteStart); i < frames(noteStart + 0.45); ++i) {
                const double t = timeAt(i) - noteStart;
                s[i % s.size()] += 0.25 * std::sin(kTau * f * t) * std::min(t / 0.01, 1.0) * std::exp(-t / 0.12);
            }
        }
    }
    return s;
}

// A bright note: the tone and two overtones, struck and ringing out.
void addNote(Samples& s, double hz, double level, double decay, double start) {
    addTone(s, hz, hz, level, 0.004, decay, start);
    addTone(s, 2.0 * hz, 2.0 * hz, 0.35 * level, 0.004, decay * 0.6, start);
    addTone(s, 3.0 * hz, 3.0 * hz, 0.15 * level, 0.004, decay * 0.4, start);
}

// A rising major arpeggio that lands on the octave. Short: it has sounded out before the
// match's sound is paused, one second after a win.
Samples victory() {
    Samples s(frames(0.8));
    const double notes[4] = {523.25, 659.25, 783.99, 1046.5};  // C E G C
    for (int n = 0; n < 3; ++n) addNote(s, notes[n], 0.6, 0.09, n * 0.1);
    addNote(s, notes[3], 0.8, 0.16, 0.3);
    addNote(s, notes[1] * 2.0, 0.25, 0.14, 0.3);
    return s;
}

// Three falling minor notes and a last one that sags: the match is lost.
Samples defeat() {
    Samples s(frames(1.4));
    const double notes[3] = {392.0, 311.13, 261.63};  // G E-flat C
    for (int n = 0; n < 3; ++n) addNote(s, notes[n], 0.6, 0.12, n * 0.22);
    addTone(s, 246.94, 185.0, 0.7, 0.01, 0.3, 0.66);  // B sliding down
    addTone(s, 123.47, 92.5, 0.4, 0.01, 0.3, 0.66);
    return s;
}

// ---- writing ----

bool write(const std::filesystem::path& folder, const std::string& name, Samples s, bool loops) {
    if (!loops) fadeEdges(s, 0.002);
    double peak = 0.0;
    for (double x : s) peak = std::max(peak, std::abs(x));
    std::vector<short> pcm(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(s[i] * kPeak / peak, -1.0, 1.0) * 32767.0));

    SF_INFO info{};
    info.samplerate = kRate;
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
              write(folder, "pick_up.wav", pickUp(), false) && write(folder, "music_loop.wav", musicLoop(), true) &&
              write(folder, "victory.wav", victory(), false) && write(folder, "defeat.wav", defeat(), false);
    std::uint32_t seed = 100;
    for (const Surface& surface : surfaces())
        for (int variant = 1; ok && variant <= 2; ++variant)
            ok = write(folder, "footstep_" + std::string(surface.name) + "_" + std::to_string(variant) + ".wav",
                       footstep(surface, variant, seed++), false);
    return ok ? 0 : 1;
}
