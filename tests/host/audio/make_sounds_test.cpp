#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Clip {
    std::string name;
    double minSeconds, maxSeconds;
    bool loops;
    int rate = 44100;
};

const std::vector<Clip>& expectedClips() {
    static const std::vector<Clip> clips = [] {
        std::vector<Clip> c = {
            {"bow_release.wav", 0.2, 0.6, false}, {"arrow_hit.wav", 0.1, 0.5, false},
            {"gunshot.wav", 0.3, 1.0, false},     {"engine_loop.wav", 0.5, 2.0, true},
            {"click.wav", 0.02, 0.2, false},      {"splash.wav", 0.4, 1.5, false},
            {"bite.wav", 0.2, 0.6, false},
            {"pick_up.wav", 0.1, 0.5, false},
            // The victory sounds out before the match's sound pauses, a second after a win.
            {"victory.wav", 0.5, 0.9, false},     {"defeat.wav", 0.8, 2.0, false},
            // The themes: minutes of music, at half the rate.
            {"menu_theme.wav", 120.0, 180.0, true, 22050}, {"match_theme.wav", 120.0, 180.0, true, 22050},
        };
        // The footstep component's surface sets; untagged ground sounds as concrete.
        for (const char* surface : {"concrete", "wood", "dirt", "metal", "sand", "water"})
            for (const char* variant : {"1", "2"})
                c.push_back({std::string("footstep_") + surface + "_" + variant + ".wav", 0.1, 0.4, false});
        return c;
    }();
    return clips;
}

struct Read {
    SF_INFO info{};
    std::vector<short> pcm;
};

Read readClip(const fs::path& file) {
    Read r;
    SNDFILE* f = sf_open(file.string().c_str(), SFM_READ, &r.info);
    if (!f) return r;
    r.pcm.resize(static_cast<std::size_t>(r.info.frames * r.info.channels));
    sf_readf_short(f, r.pcm.data(), r.info.frames);
    sf_close(f);
    return r;
}

std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path generate(const std::string& folder) {
    // A folder of this run's own: test runs of other build trees may generate at the same time.
    const fs::path out = fs::temp_directory_path() / ("reefguard-sounds-" + std::to_string(::getpid()) + "-" + folder);
    fs::remove_all(out);
    const std::string command = std::string("\"") + REEFGUARD_MAKE_SOUNDS + "\" \"" + out.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return out;
}

TEST(MakeSounds, WritesEveryClipAudibleUnclippedAndTheSameEachRun) {
    const fs::path first = generate("a");
    const fs::path second = generate("b");
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(first)) written.insert(entry.path().filename().string());
    EXPECT_EQ(written.size(), expectedClips().size());

    for (const Clip& clip : expectedClips()) {
        SCOPED_TRACE(clip.name);
        const Read r = readClip(first / clip.name);
        ASSERT_FALSE(r.pcm.empty());
        EXPECT_EQ(r.info.channels, 1);
        EXPECT_EQ(r.info.samplerate, clip.rate);
        const double seconds = static_cast<double>(r.info.frames) / r.info.samplerate;
        EXPECT_GE(seconds, clip.minSeconds);
        EXPECT_LE(seconds, clip.maxSeconds);

        int peak = 0;
        for (short s : r.pcm) peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 0.8 * 32767) << "loud enough to hear";
        EXPECT_LT(peak, 0.95 * 32767) << "headroom, never clipped";
        // A loop's end runs into its start without a click; a one-shot starts and ends silent.
        const int seam = std::abs(int(r.pcm.front()) - int(r.pcm.back()));
        if (clip.loops)
            EXPECT_LT(seam, 0.05 * 32767);
        else
            EXPECT_LT(std::abs(int(r.pcm.back())), 0.01 * 32767);

        EXPECT_EQ(bytes(first / clip.name), bytes(second / clip.name)) << "generated the same on every run";
    }
    fs::remove_all(first);
    fs::remove_all(second);
}

// A theme plays for minutes on end: it must never fall silent on the way, and its end must run
// into its start as smoothly as any two samples inside it do.
TEST(MakeSounds, ThemesNeverFallSilentAndJoinTheirEndToTheirStart) {
    const fs::path content = REEFGUARD_SOURCE_CONTENT_DIR;
    for (const char* theme : {"menu_theme.wav", "match_theme.wav"}) {
        SCOPED_TRACE(theme);
        const Read r = readClip(content / "sounds" / theme);
        ASSERT_GT(r.pcm.size(), 0u);
        const std::size_t window = static_cast<std::size_t>(r.info.samplerate);  // one second
        double quietest = 1e9;
        for (std::size_t at = 0; at + window <= r.pcm.size(); at += window) {
            double energy = 0.0;
            for (std::size_t i = at; i < at + window; ++i) energy += double(r.pcm[i]) * r.pcm[i];
            quietest = std::min(quietest, 10.0 * std::log10(energy / double(window) / (32767.0 * 32767.0)));
        }
        EXPECT_GT(quietest, -35.0) << "dB below full scale in its quietest second";

        std::vector<int> steps;
        for (std::size_t i = 1; i < r.pcm.size(); ++i) steps.push_back(std::abs(int(r.pcm[i]) - int(r.pcm[i - 1])));
        std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
        const int typical = std::max(steps[steps.size() / 2], 1);
        EXPECT_LE(std::abs(int(r.pcm.front()) - int(r.pcm.back())), 2 * typical) << "the seam is no step";
        EXPECT_LT(std::abs(int(r.pcm.front())), 0.02 * 32767) << "a start from silence makes no click";
    }
}

// The build writes the clips into content/, and every clip the scene data names is one of them.
TEST(MakeSounds, BuildWroteTheClipsTheSceneDataNames) {
    const fs::path content = REEFGUARD_SOURCE_CONTENT_DIR;
    for (const Clip& clip : expectedClips()) EXPECT_TRUE(fs::exists(content / "sounds" / clip.name)) << clip.name;

    const std::regex named("\"(sounds/[^\"]+)\"");
    int references = 0;
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        if (entry.path().extension() != ".json") continue;
        const std::string text = bytes(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m, ++references)
            EXPECT_TRUE(fs::exists(content / (*m)[1].str())) << (*m)[1].str() << " in " << entry.path().filename();
    }
    EXPECT_GT(references, 0);
}

}  // namespace
