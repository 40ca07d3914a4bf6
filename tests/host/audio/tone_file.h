#pragma once
// Writes a short sine tone as a 16-bit WAV file, for tests that play sound.

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace host::testing {

/// `seconds` of tone at 22050 Hz, the same in every channel; false when the file cannot be
/// written.
inline bool writeTone(const std::filesystem::path& file, double seconds, int channels = 1) {
    std::filesystem::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(file.string().c_str(), SFM_WRITE, &info);
    if (!f) return false;
    const auto ch = static_cast<std::size_t>(channels);
    std::vector<short> pcm(static_cast<std::size_t>(seconds * 22050) * ch);
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<short>(8000 * std::sin(0.1 * double(i / ch)));
    sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size()));
    sf_close(f);
    return true;
}

}  // namespace host::testing
