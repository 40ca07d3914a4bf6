#pragma once
// What every generated clip is made of: noise that is the same on every machine, one-pole
// filters, table oscillators and envelopes. Header-only: make_sounds is one program.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sounds {

using Samples = std::vector<double>;
inline constexpr double kTau = 2.0 * std::numbers::pi;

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

inline double midiHz(double note) { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// One-pole low pass, `cutoff` in hertz at `rate` samples a second.
class LowPass {
public:
    LowPass(double cutoff, int rate) : m_a(1.0 - std::exp(-kTau * cutoff / rate)) {}
    double operator()(double x) { return m_y += m_a * (x - m_y); }

private:
    double m_a;
    double m_y = 0.0;
};

inline void lowPass(Samples& s, double cutoff, int rate) {
    LowPass f(cutoff, rate);
    for (double& x : s) x = f(x);
}

inline void highPass(Samples& s, double cutoff, int rate) {
    LowPass f(cutoff, rate);
    for (double& x : s) x -= f(x);
}

// Runs a filter over a loop as if it had been playing round and round: a first pass leaves
// the filter in the state the loop's end hands to its start, the second is kept. So echoes
// and reverb tails of the end sound at the start, and the loop joins without a seam.
template <class Filter>
void filterLooped(Samples& s, Filter&& filter) {
    for (double x : s) (void)filter(x);
    for (double& x : s) x = filter(x);
}

// One cycle of a waveform in a table, read by phase (0..1, wrapping).
class Wave {
public:
    static constexpr std::size_t kSize = 2048;

    /// The sum of harmonics 1, 2, 3... at the given levels.
    explicit Wave(const std::vector<double>& harmonics) {
        for (std::size_t i = 0; i < kSize; ++i) {
            double v = 0.0;
            for (std::size_t h = 0; h < harmonics.size(); ++h)
                v += harmonics[h] * std::sin(kTau * static_cast<double>((h + 1) * i) / kSize);
            m_table[i] = v;
        }
    }
    [[nodiscard]] double at(double phase) const {
        const double x = (phase - std::floor(phase)) * kSize;
        const auto i = static_cast<std::size_t>(x) % kSize;
        const double f = x - std::floor(x);
        return m_table[i] + f * (m_table[(i + 1) % kSize] - m_table[i]);
    }

private:
    std::array<double, kSize> m_table{};
};

inline const Wave& sine() {
    static const Wave w({1.0});
    return w;
}

// Rises over `attack`, holds until `length`, falls over `release`; seconds.
inline double envelope(double t, double length, double attack, double release) {
    if (t < 0.0) return 0.0;
    const double rise = attack > 0.0 ? std::min(t / attack, 1.0) : 1.0;
    if (t <= length) return rise;
    return rise * std::max(0.0, 1.0 - (t - length) / release);
}

// Adds `note` into a loop of `out` from sample `at` on; what runs past the end sounds at
// the start.
inline void addLooped(Samples& out, std::size_t at, const Samples& note, double level = 1.0) {
    if (out.empty()) return;
    at %= out.size();
    for (std::size_t i = 0; i < note.size(); ++i) {
        out[at] += level * note[i];
        if (++at == out.size()) at = 0;
    }
}

}  // namespace sounds
