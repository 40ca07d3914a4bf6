#pragma once
// The game's two themes, written as scores and played by a few synthesised instruments: the
// menu's calm one (harp, flute, bells over the sea) and the match's driving one (drums, bass,
// a square lead). Each is a loop of a little over two minutes in sections over a chord
// progression, whose last bar leads back into its first: every note and every echo that runs
// past the end sounds at the start, so the loop has no seam.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "sound_kit.h"

namespace music {

using sounds::Samples;

/// Half the rate of the effects: the themes are long, and nothing in them needs more.
inline constexpr int kRate = 22050;

inline std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }
inline double timeAt(std::size_t i) { return static_cast<double>(i) / kRate; }

// ---- instruments: each returns one note, from its start to the end of its release ----

// The last `seconds` of a note fade to nothing, so that a ringing note never ends in a click.
inline Samples fadeTail(Samples s, double seconds = 0.05) {
    const std::size_t n = std::min(frames(seconds), s.size());
    for (std::size_t i = 0; i < n; ++i) s[s.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(n);
    return s;
}

// A plucked string: the higher harmonics die away sooner.
inline Samples harp(double hz, double seconds) {
    Samples s(frames(seconds));
    for (int k = 1; k <= 6 && k * hz < 0.45 * kRate; ++k) {
        const double level = 1.0 / std::pow(k, 1.3);
        const double fade = std::exp(-1.0 / (0.9 / std::pow(k, 0.6) * kRate));
        double gain = level, phase = 0.0;
        for (double& x : s) {
            x += gain * sounds::sine().at(phase);
            phase += k * hz / kRate;
            gain *= fade;
        }
    }
    for (std::size_t i = 0; i < s.size(); ++i) s[i] *= std::min(timeAt(i) / 0.003, 1.0);
    return fadeTail(std::move(s));
}

// A soft flute: nearly a sine, with breath and a vibrato that grows in on long notes.
inline Samples flute(double hz, double seconds) {
    static const sounds::Wave wave({1.0, 0.18, 0.06, 0.02});
    constexpr double kRelease = 0.15;
    Samples s(frames(seconds + kRelease));
    sounds::Noise breath(static_cast<std::uint32_t>(hz * 10.0));
    sounds::LowPass airLow(900.0, kRate), airHigh(3500.0, kRate);
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double vibrato = 1.0 + 0.005 * std::min(std::max(t - 0.3, 0.0) / 0.4, 1.0) * std::sin(sounds::kTau * 5.2 * t);
        phase += hz * vibrato / kRate;
        const double n = breath.next();
        const double air = airHigh(n) - airLow(n);
        s[i] = sounds::envelope(t, seconds, 0.05, kRelease) * (wave.at(phase) + 0.25 * air);
    }
    return s;
}

// A bell: a carrier and a modulator 3.5 times as fast, whose brightness fades first.
inline Samples bell(double hz, double seconds) {
    Samples s(frames(std::max(seconds, 2.0)));
    double carrier = 0.0, modulator = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double index = 1.6 * std::exp(-t / 0.25);
        s[i] = sounds::envelope(t, 1e9, 0.002, 1.0) * std::exp(-t / 0.6) *
               sounds::sine().at(carrier + index * sounds::sine().at(modulator) / sounds::kTau);
        carrier += hz / kRate;
        modulator += 3.5 * hz / kRate;
    }
    return fadeTail(std::move(s), 0.2);
}

// A warm pad: two saws a little apart, swelling in and out.
inline Samples pad(double hz, double seconds) {
    static const sounds::Wave saw({1.0, 1 / 2.0, 1 / 3.0, 1 / 4.0, 1 / 5.0, 1 / 6.0, 1 / 7.0, 1 / 8.0});
    constexpr double kRelease = 0.8;
    Samples s(frames(seconds + kRelease));
    double a = 0.0, b = 0.37;
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = sounds::envelope(timeAt(i), seconds, 0.4, kRelease) * 0.5 * (saw.at(a) + saw.at(b));
        a += hz * 1.003 / kRate;
        b += hz * 0.997 / kRate;
    }
    return s;
}

// A round bass: struck, then settling to a hum while held.
inline Samples softBass(double hz, double seconds) {
    static const sounds::Wave wave({1.0, 0.35, 0.12});
    constexpr double kRelease = 0.1;
    Samples s(frames(seconds + kRelease));
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double body = 0.55 + 0.45 * std::exp(-t / 0.3);
        s[i] = sounds::envelope(t, seconds, 0.008, kRelease) * body * wave.at(phase);
        phase += hz / kRate;
    }
    return s;
}

// A driving bass: a saw through a filter that snaps shut after each attack.
inline Samples synthBass(double hz, double seconds) {
    static const sounds::Wave saw = [] {
        std::vector<double> h;
        for (int k = 1; k <= 16; ++k) h.push_back(1.0 / k);
        return sounds::Wave(h);
    }();
    constexpr double kRelease = 0.05;
    Samples s(frames(seconds + kRelease));
    double phase = 0.0, y = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double cutoff = 300.0 + 1500.0 * std::exp(-t / 0.08);
        y += (1.0 - std::exp(-sounds::kTau * cutoff / kRate)) * (saw.at(phase) - y);
        s[i] = sounds::envelope(t, seconds, 0.003, kRelease) * y;
        phase += hz / kRate;
    }
    return s;
}

// The match's lead: two square waves a little apart, rounded off.
inline Samples lead(double hz, double seconds) {
    static const sounds::Wave square({1.0, 0.0, 1 / 3.0, 0.0, 1 / 5.0, 0.0, 1 / 7.0, 0.0, 1 / 9.0});
    constexpr double kRelease = 0.12;
    Samples s(frames(seconds + kRelease));
    sounds::LowPass round(3500.0, kRate);
    double a = 0.0, b = 0.5;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        const double vibrato = 1.0 + 0.004 * std::min(std::max(t - 0.25, 0.0) / 0.3, 1.0) * std::sin(sounds::kTau * 5.5 * t);
        s[i] = sounds::envelope(t, seconds, 0.01, kRelease) * round(0.5 * (square.at(a) + square.at(b)));
        a += hz * 1.0025 * vibrato / kRate;
        b += hz * 0.9975 * vibrato / kRate;
    }
    return s;
}

inline Samples kick() {
    Samples s(frames(0.35));
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        phase += (42.0 + 68.0 * std::exp(-t / 0.03)) / kRate;
        s[i] = std::exp(-t / 0.12) * sounds::sine().at(phase) + (t < 0.003 ? 0.3 : 0.0);
    }
    return fadeTail(std::move(s));
}

inline Samples snare() {
    Samples s(frames(0.25));
    sounds::Noise n(303);
    double phase = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const double t = timeAt(i);
        s[i] = 0.8 * std::exp(-t / 0.07) * n.next() + 0.5 * std::exp(-t / 0.04) * sounds::sine().at(phase);
        phase += 190.0 / kRate;
    }
    sounds::highPass(s, 900.0, kRate);
    return fadeTail(std::move(s));
}

inline Samples hat(double decaySeconds) {
    Samples s(frames(decaySeconds * 6.0));
    sounds::Noise n(505);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::exp(-timeAt(i) / decaySeconds) * n.next();
    sounds::highPass(s, 6000.0, kRate);
    return s;
}

// The same note of the same instrument sounds the same every time: it is made once.
template <Samples (*Make)(double, double)>
const Samples& once(double hz, double seconds) {
    static std::map<std::pair<double, double>, Samples> made;
    auto [it, added] = made.try_emplace({hz, seconds});
    if (added) it->second = Make(hz, seconds);
    return it->second;
}

// ---- the score ----

/// A melody: pitches (MIDI numbers, 0 for a rest) and their lengths in beats.
struct Step {
    int pitch;
    double beats;
};
using Melody = std::vector<Step>;

struct Chord {
    int root;  // pitch class, 0 = C
    bool minor;
    /// Root, third and fifth as pitch classes.
    [[nodiscard]] std::array<int, 3> tones() const { return {root, root + (minor ? 3 : 4), root + 7}; }
};

/// The pitch of pitch class `pc` from `low` up, within an octave.
inline int placeFrom(int pc, int low) { return low + ((pc - low) % 12 + 12) % 12; }

/// The melody moved `steps` notes along the major scale of `tonic` (negative: down); notes
/// outside the scale move by a major third.
inline Melody alongScale(const Melody& m, int steps, int tonic) {
    static constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
    Melody out;
    for (const Step& s : m) {
        if (s.pitch == 0) {
            out.push_back(s);
            continue;
        }
        const int fromTonic = s.pitch - tonic;
        const int octave = (fromTonic - ((fromTonic % 12 + 12) % 12)) / 12;
        const int pc = (fromTonic % 12 + 12) % 12;
        const auto at = std::find(kMajor.begin(), kMajor.end(), pc);
        if (at == kMajor.end()) {
            out.push_back({s.pitch + (steps < 0 ? -4 : 4), s.beats});
            continue;
        }
        const int degree = static_cast<int>(at - kMajor.begin()) + steps + 7 * 8;
        out.push_back({tonic + 12 * (octave + degree / 7 - 8) + kMajor[static_cast<std::size_t>(degree % 7)], s.beats});
    }
    return out;
}

inline Melody transposed(Melody m, int semitones) {
    for (Step& s : m)
        if (s.pitch) s.pitch += semitones;
    return m;
}

// A piece being written: its tracks, each a whole loop long, and where beats fall.
class Song {
public:
    Song(double bpm, int bars)
        : m_beatSeconds(60.0 / bpm), m_length(static_cast<std::size_t>(std::lround(bars * 4 * m_beatSeconds * kRate))) {}

    [[nodiscard]] Samples track() const { return Samples(m_length); }
    [[nodiscard]] double seconds(double beats) const { return beats * m_beatSeconds; }
    void play(Samples& track, double beat, const Samples& note, double level) const {
        sounds::addLooped(track, static_cast<std::size_t>(std::lround(seconds(beat) * kRate)) % m_length, note, level);
    }
    /// Plays the melody from `beat` on; each note sounds for `legato` of its length.
    template <class Instrument>
    void melody(Samples& track, double beat, const Melody& m, double level, Instrument instrument,
                double legato = 0.95) const {
        for (const Step& s : m) {
            if (s.pitch) play(track, beat, instrument(sounds::midiHz(s.pitch), seconds(s.beats) * legato), level);
            beat += s.beats;
        }
    }

private:
    double m_beatSeconds;
    std::size_t m_length;
};

// Freeverb's shape, smaller: four damped combs into two all-passes.
class Reverb {
public:
    double operator()(double x) {
        double y = 0.0;
        for (Comb& c : m_combs) y += c(x * 0.25);
        for (AllPass& a : m_passes) y = a(y);
        return y;
    }

private:
    struct Comb {
        std::vector<double> line;
        std::size_t at = 0;
        double store = 0.0;
        double operator()(double x) {
            const double y = line[at];
            store = y * 0.75 + store * 0.25;
            line[at] = x + store * 0.8;
            if (++at == line.size()) at = 0;
            return y;
        }
    };
    struct AllPass {
        std::vector<double> line;
        std::size_t at = 0;
        double operator()(double x) {
            const double held = line[at];
            line[at] = x + held * 0.5;
            if (++at == line.size()) at = 0;
            return held - x;
        }
    };
    std::array<Comb, 4> m_combs{Comb{std::vector<double>(557)}, Comb{std::vector<double>(593)},
                                Comb{std::vector<double>(641)}, Comb{std::vector<double>(677)}};
    std::array<AllPass, 2> m_passes{AllPass{std::vector<double>(277)}, AllPass{std::vector<double>(211)}};
};

// An echo of `delaySeconds`, each repeat `feedback` of the one before.
class Echo {
public:
    Echo(double delaySeconds, double feedback) : m_line(frames(delaySeconds)), m_feedback(feedback) {}
    double operator()(double x) {
        const double y = m_line[m_at];
        m_line[m_at] = x + y * m_feedback;
        if (++m_at == m_line.size()) m_at = 0;
        return y;
    }

private:
    std::vector<double> m_line;
    std::size_t m_at = 0;
    double m_feedback;
};

/// `wet` of the track's reverb (or echo) added back to `out`, the track taken round its loop.
template <class Effect>
void addEffect(Samples& out, Samples send, Effect effect, double wet) {
    sounds::filterLooped(send, effect);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += wet * send[i];
}

inline void addTo(Samples& out, const Samples& track, double level = 1.0) {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] += level * track[i];
}

// The loop is cut a moment before its first downbeat, where it is quietest: starting it from
// silence then makes no click, and the last sample runs smoothly into the first.
inline Samples cutBeforeTheDownbeat(Samples s) {
    const std::size_t search = std::min(frames(0.05), s.size() - 1);
    std::size_t best = s.size() - 1;
    for (std::size_t i = s.size() - search; i < s.size(); ++i)
        if (std::abs(s[i]) + std::abs(s[i - 1]) < std::abs(s[best]) + std::abs(s[best - 1])) best = i;
    std::rotate(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(best), s.end());
    return s;
}

// ---- the menu: D major, 88 beats a minute, 48 bars ----

inline Samples menuTheme() {
    const Chord D{2, false}, A{9, false}, Bm{11, true}, G{7, false}, Em{4, true};
    const std::vector<Chord> verse = {D, A, Bm, G, D, A, G, A};
    const std::vector<Chord> chorus = {Bm, G, D, A, Bm, G, Em, A};
    const Melody tune = {{69, 1}, {66, .5}, {69, .5}, {74, 1.5}, {73, .5}, {71, 1},   {69, 1},  {64, 2},
                         {66, 1}, {71, .5}, {73, .5}, {74, 1},   {73, 1},  {71, 1.5}, {69, .5}, {67, 2},
                         {69, 1}, {66, .5}, {69, .5}, {74, 1},   {76, 1},  {76, 1.5}, {73, .5}, {69, 1},
                         {73, 1}, {74, 1},  {71, 1},  {67, 1},   {71, 1},  {69, 3},   {0, 1}};
    // The second time it climbs into the chorus instead of resting.
    Melody tuneAgain(tune.begin(), tune.end() - 6);
    for (const Step& s : Melody{{71, 1}, {74, 1}, {76, 1}, {73, 1}, {69, 2}, {73, 1}, {76, 1}}) tuneAgain.push_back(s);
    const Melody chorusTune = {{74, 2},   {78, 1},  {76, 1}, {74, 1.5}, {71, .5}, {67, 2},  {69, 1},  {74, 1},
                               {78, 1},   {81, 1},  {79, 1.5}, {78, .5}, {76, 2},  {78, 1},  {74, 1},  {71, 1},
                               {74, 1},   {79, 1.5}, {78, .5}, {76, 1},  {74, 1},  {71, 1},  {76, 1},  {79, 1},
                               {76, 1},   {73, 1},  {76, 1}, {81, 2}};
    const Melody homeward = {{69, 1}, {66, .5}, {69, .5}, {74, 2}, {73, 4}, {71, 2}, {67, 2}, {69, 4}};
    const auto sixthAbove = [](const Melody& m) { return transposed(alongScale(m, -2, 62), 12); };

    struct Section {
        std::vector<Chord> chords;
        Melody flute;
        Melody bells;
        bool bass;
        bool shaker;
        bool liftedHarp;
    };
    const std::vector<Section> form = {
        {{D, G, D, A}, {}, {}, false, false, false},                   // the sea and the harp
        {verse, tune, {}, true, false, false},                         // the tune
        {verse, tuneAgain, sixthAbove(tuneAgain), true, true, false},  // again, with bells
        {chorus, chorusTune, {}, true, true, true},                    // the chorus
        {chorus, chorusTune, sixthAbove(chorusTune), true, true, true},
        {verse, tune, {}, true, false, false},                         // the tune, quieter around it
        {{G, A, G, A}, {}, homeward, true, false, false},              // back toward the start
    };
    int bars = 0;
    for (const Section& s : form) bars += static_cast<int>(s.chords.size());

    const Song song(88.0, bars);
    Samples leadTrack = song.track(), bellTrack = song.track(), padTrack = song.track(), harpTrack = song.track(),
            bassTrack = song.track(), shakerTrack = song.track();
    const Samples shake = [] {
        Samples s = hat(0.035);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] *= std::min(timeAt(i) / 0.01, 1.0);
        return s;
    }();
    int bar = 0;
    for (const Section& section : form) {
        song.melody(leadTrack, bar * 4.0, section.flute, 0.30, once<flute>);
        song.melody(bellTrack, bar * 4.0, section.bells, 0.22, once<bell>);
        for (const Chord& chord : section.chords) {
            const double start = bar * 4.0;
            const auto tones = chord.tones();
            for (int tone : tones) song.play(padTrack, start, once<pad>(sounds::midiHz(placeFrom(tone, 54)), song.seconds(4.0)), 0.07);
            const int root = placeFrom(chord.root, 50);
            const std::array<int, 4> arp = {root, root + 7, root + 12, placeFrom(tones[1], 62)};
            static constexpr std::array<int, 8> kRolling = {0, 1, 2, 1, 3, 1, 2, 1};
            static constexpr std::array<int, 8> kLifted = {0, 2, 1, 3, 2, 3, 1, 2};
            for (int e = 0; e < 8; ++e) {
                const int which = (section.liftedHarp ? kLifted : kRolling)[static_cast<std::size_t>(e)];
                song.play(harpTrack, start + 0.5 * e, once<harp>(sounds::midiHz(arp[static_cast<std::size_t>(which)]), 1.4),
                          e == 0 ? 0.21 : 0.15);
            }
            if (section.bass) {
                const int low = placeFrom(chord.root, 38);
                song.play(bassTrack, start, once<softBass>(sounds::midiHz(low), song.seconds(1.9)), 0.30);
                song.play(bassTrack, start + 2.0, once<softBass>(sounds::midiHz(low + 7), song.seconds(0.9)), 0.24);
                song.play(bassTrack, start + 3.0, once<softBass>(sounds::midiHz(low + 12), song.seconds(0.9)), 0.22);
            }
            if (section.shaker)
                for (int e = 0; e < 8; ++e) song.play(shakerTrack, start + 0.5 * e, shake, e % 2 ? 0.5 : 0.3);
            ++bar;
        }
    }

    // The sea under it all: filtered noise that swells and ebbs every two bars.
    Samples sea = song.track();
    sounds::Noise surf(77);
    for (double& x : sea) x = surf.next();
    sounds::filterLooped(sea, sounds::LowPass(500.0, kRate));
    const double swell = song.seconds(8.0);
    for (std::size_t i = 0; i < sea.size(); ++i) sea[i] *= 0.6 + 0.4 * std::sin(sounds::kTau * timeAt(i) / swell);

    sounds::filterLooped(padTrack, sounds::LowPass(1400.0, kRate));
    Samples out = song.track();
    for (const Samples* t : {&leadTrack, &bellTrack, &padTrack, &harpTrack, &bassTrack, &shakerTrack}) addTo(out, *t);
    addTo(out, sea, 0.18);
    Samples send = song.track();
    addTo(send, leadTrack, 0.5);
    addTo(send, bellTrack, 0.6);
    addTo(send, harpTrack, 0.5);
    addTo(send, padTrack, 0.3);
    addEffect(out, send, Reverb(), 0.5);
    return cutBeforeTheDownbeat(std::move(out));
}

// ---- the match: A minor, 128 beats a minute, 72 bars ----

inline Samples matchTheme() {
    const Chord Am{9, true}, F{5, false}, C{0, false}, G{7, false}, Dm{2, true}, E{4, false}, Em{4, true};
    const std::vector<Chord> drive = {Am, F, C, G, Am, F, C, G};
    const std::vector<Chord> climb = {Dm, Am, F, E, Dm, Am, F, E};
    const Melody run = {{69, .5}, {72, .5}, {76, 1},  {74, .5}, {72, .5}, {71, .5}, {72, .5}, {69, 1.5}, {65, .5},
                        {69, 1},  {72, 1},  {67, .5}, {72, .5}, {76, 1},  {79, 1},  {76, 1},  {74, 2},   {71, 1},
                        {67, 1},  {69, .5}, {72, .5}, {76, 1},  {74, .5}, {72, .5}, {71, .5}, {72, .5},  {72, 1.5},
                        {69, .5}, {77, 1},  {76, 1},  {76, .5}, {74, .5}, {72, 1},  {67, 1},  {72, 1},   {71, 1},
                        {74, 1},  {79, 2}};
    Melody runAgain(run.begin(), run.end() - 3);
    for (const Step& s : Melody{{74, 1}, {71, 1}, {67, 2}}) runAgain.push_back(s);
    const Melody rise = {{77, 1.5}, {76, .5}, {74, 1},  {69, 1}, {72, 1.5}, {71, .5}, {69, 2},  {69, .5}, {72, .5},
                         {77, 1},   {76, 1},  {74, 1},  {71, 1}, {68, 1},   {64, 2},  {74, 1},  {77, 1},  {81, 1.5},
                         {79, .5},  {76, 2},  {72, 1},  {76, 1}, {77, 1},   {76, 1},  {74, 1},  {72, 1},  {71, 2},
                         {68, 1},   {71, 1}};
    const Melody held = {{72, 4}, {74, 4}, {71, 4}, {72, 4}, {69, 4}, {71, 4}, {68, 4}, {71, 4}};
    // C major's notes are A minor's; the climb's E major bars take an octave below instead.
    const auto thirdBelow = [](const Melody& m) { return alongScale(m, -2, 60); };

    enum class Drums { Sparse, Full, Half };
    struct Section {
        std::vector<Chord> chords;
        Melody tune;
        Melody harmony;
        Drums drums;
        bool arp;
    };
    const std::vector<Section> form = {
        {{Am, F, C, G}, {}, {}, Drums::Sparse, false},           // drums and bass come in
        {drive, run, {}, Drums::Full, false},                    // the tune
        {drive, runAgain, {}, Drums::Full, false},
        {climb, rise, {}, Drums::Full, true},                    // the climb
        {drive, run, thirdBelow(run), Drums::Full, true},        // the tune in two voices
        {drive, runAgain, thirdBelow(runAgain), Drums::Full, true},
        {{F, G, Em, Am, F, G, E, E}, held, {}, Drums::Half, true},  // the breath
        {climb, rise, transposed(rise, -12), Drums::Full, true},
        {drive, run, {}, Drums::Full, false},
        {{Am, F, E, E}, {}, {}, Drums::Full, false},             // the turn back to the start
    };
    int bars = 0;
    for (const Section& s : form) bars += static_cast<int>(s.chords.size());

    const Song song(128.0, bars);
    Samples leadTrack = song.track(), padTrack = song.track(), arpTrack = song.track(), bassTrack = song.track(),
            drumTrack = song.track();
    const Samples kickHit = kick(), snareHit = snare(), closedHat = hat(0.02), openHat = hat(0.12);
    int bar = 0;
    for (const Section& section : form) {
        song.melody(leadTrack, bar * 4.0, section.tune, 0.3, once<lead>, 0.9);
        song.melody(leadTrack, bar * 4.0, section.harmony, 0.14, once<lead>, 0.9);
        const int sectionStart = bar;
        for (const Chord& chord : section.chords) {
            const double start = bar * 4.0;
            const bool lastOfSection = bar - sectionStart == static_cast<int>(section.chords.size()) - 1;
            const bool lastOfSong = bar == bars - 1;
            const auto tones = chord.tones();
            const double padLevel = section.drums == Drums::Half ? 0.075 : 0.05;
            for (int tone : tones) song.play(padTrack, start, once<pad>(sounds::midiHz(placeFrom(tone, 57)), song.seconds(4.0)), padLevel);

            const int low = placeFrom(chord.root, 40);
            if (section.drums == Drums::Half) {
                song.play(bassTrack, start, once<synthBass>(sounds::midiHz(low), song.seconds(1.9)), 0.2);
                song.play(bassTrack, start + 2.0, once<synthBass>(sounds::midiHz(low), song.seconds(1.9)), 0.18);
            } else {
                for (int e = 0; e < 8; ++e)
                    song.play(bassTrack, start + 0.5 * e,
                              once<synthBass>(sounds::midiHz(e % 4 == 3 ? low + 12 : low), song.seconds(0.42)), 0.2);
            }
            if (section.arp) {
                const int root = placeFrom(chord.root, 57);
                const std::array<int, 4> notes = {root, placeFrom(tones[1], root), placeFrom(tones[2], root), root + 12};
                static constexpr std::array<int, 8> kClimb = {0, 1, 2, 3, 2, 1, 2, 3};
                for (int n = 0; n < 16; ++n)
                    song.play(arpTrack, start + 0.25 * n,
                              once<harp>(sounds::midiHz(notes[static_cast<std::size_t>(kClimb[static_cast<std::size_t>(n % 8)])]), 0.3),
                              n % 4 == 0 ? 0.13 : 0.09);
            }

            // Drums: a sparse start, the full beat, or half time for the breath; a fill ends
            // each section, a longer one the song.
            const bool sparse = section.drums == Drums::Sparse && bar - sectionStart < 2;
            if (section.drums == Drums::Half) {
                song.play(drumTrack, start, kickHit, 0.55);
                song.play(drumTrack, start + 2.0, snareHit, 0.32);
            } else {
                for (double k : {0.0, 2.0, 2.5}) song.play(drumTrack, start + k, kickHit, 0.55);
                if (!sparse)
                    for (double s : {1.0, 3.0}) song.play(drumTrack, start + s, snareHit, 0.34);
            }
            for (int e = 0; e < 8; ++e) {
                const bool open = e == 7 && bar % 2 == 1 && !sparse;
                song.play(drumTrack, start + 0.5 * e, open ? openHat : closedHat,
                          (e % 2 ? 0.09 : 0.06) * (section.drums == Drums::Half ? 0.7 : 1.0));
            }
            if (lastOfSong)
                for (int n = 0; n < 8; ++n) song.play(drumTrack, start + 2.0 + 0.25 * n, snareHit, 0.12 + 0.03 * n);
            else if (lastOfSection && section.chords.size() >= 8)
                for (int n = 0; n < 4; ++n) song.play(drumTrack, start + 3.0 + 0.25 * n, snareHit, 0.14 + 0.04 * n);
            ++bar;
        }
    }

    sounds::filterLooped(padTrack, sounds::LowPass(1800.0, kRate));
    Samples out = song.track();
    for (const Samples* t : {&leadTrack, &padTrack, &arpTrack, &bassTrack, &drumTrack}) addTo(out, *t);
    addEffect(out, leadTrack, Echo(song.seconds(0.75), 0.3), 0.22);
    addEffect(out, arpTrack, Echo(song.seconds(0.75), 0.3), 0.3);
    Samples send = song.track();
    addTo(send, leadTrack, 0.4);
    addTo(send, padTrack, 0.4);
    addTo(send, arpTrack, 0.3);
    addTo(send, drumTrack, 0.1);
    addEffect(out, send, Reverb(), 0.35);
    return cutBeforeTheDownbeat(std::move(out));
}

}  // namespace music
