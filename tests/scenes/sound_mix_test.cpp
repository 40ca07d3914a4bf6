// The game's mix as the shipped scenes set it: how loud each sound comes out against the
// music at the player's default volumes, and the music handing over from the menu to the
// match and dipping under a result sting on the real (null) sound device.

#include <gtest/gtest.h>

#include <AL/al.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "boat/engine_sound.h"
#include "flow/game_manager.h"
#include "flow/preferences.h"
#include "host/audio/audio_source.h"
#include "host/audio/mix.h"
#include "host/audio/openal_output.h"
#include "host/prefs/player_options.h"
#include "support/game_harness.h"

namespace {

using host::AudioSource;
using host::SoundGroup;

// The clip's level in dB below full scale: the loudest 0.4 s of a one-shot, the whole of a loop.
double clipDb(const std::string& clip, bool loops) {
    // libsndfile wants the format field zeroed before a file is opened for reading, which the
    // empty braces do.
    SF_INFO info{};
    const std::string file = (std::filesystem::path(REEFGUARD_SOURCE_CONTENT_DIR) / clip).string();
    SNDFILE* f = sf_open(file.c_str(), SFM_READ, &info);
    // A clip that cannot be opened counts as -200 dB, far below any real sound, and the test
    // carries on.
    if (!f) return -200.0;
    std::vector<double> s(static_cast<std::size_t>(info.frames));
    sf_read_double(f, s.data(), info.frames);
    sf_close(f);
    // At 44100 samples a second, 0.4 s is 17640 samples. A one-shot shorter than that is averaged
    // over its whole length.
    const std::size_t window = loops ? s.size() : std::min(s.size(), static_cast<std::size_t>(0.4 * info.samplerate));
    double run = 0.0, loudest = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A running sum of squares spares adding up each window afresh. With a window of 3, the
        // first mean is taken at i = 2, and at i = 3 the square of s[0] drops out, so only full
        // windows are compared.
        run += s[i] * s[i];
        if (i >= window) run -= s[i - window] * s[i - window];
        if (i + 1 >= window) loudest = std::max(loudest, run / static_cast<double>(window));
    }
    // The value is a mean square, a power, hence 10 and not 20 before the logarithm. A full-scale
    // sine has a mean square of 0.5 and reads about -3 dB.
    return 10.0 * std::log10(loudest);
}

// Gain scales amplitude, so the factor is 20: a gain of 0.5 gives about -6 dB, and 0 gives minus
// infinity.
double gainDb(float gain) { return 20.0 * std::log10(gain); }

class SoundMix : public ::testing::Test {
protected:
    AudioSource& sourceAt(const std::string& path) {
        host::SceneObject* o = h.runtime().find(path);
        EXPECT_TRUE(o) << path;
        return *o->getComponent<AudioSource>();
    }
    // Each call places a new instance in the loaded scene, so a scene has to be loaded first.
    AudioSource& templateSource(const std::string& file) {
        return *h.runtime().instantiate(file)->getComponent<AudioSource>();
    }
    /// dB at the listener of `clip` on `source` (within its reference distance) at the player's
    /// default volumes.
    double heard(const AudioSource& source, const std::string& clip, bool loops, float volume = -1.0f) {
        const host::PlayerOptions defaults;
        const bool music = host::soundGroupNamed(source.group) == SoundGroup::Music;
        const float share = static_cast<float>(music ? defaults.musicVolume : defaults.effectsVolume) / 100.0f;
        // A negative volume means the source's own. A volume of 0.5 at a 60 percent share is a
        // gain of 0.3, about -10.5 dB, so a clip at -20 dB is heard at about -30.5 dB.
        return gainDb((volume < 0.0f ? source.volume : volume) * share) + clipDb(clip, loops);
    }

    host::testing::Harness h{testsupport::gameOptions(/*projectContent=*/true)};
};

TEST_F(SoundMix, MusicSitsUnderTheEffectsAndTheMotorIdlesUnderTheMusic) {
    ASSERT_TRUE(h.loadScene("MainMenu"));
    const double menuMusic = heard(sourceAt("/Music"), "sounds/menu_theme.wav", true);
    // The click is taken at its file level, as if played at gain 1, with no source or player
    // volume applied.
    EXPECT_GE(clipDb("sounds/click.wav", false) - menuMusic, 6.0) << "a button click over the menu's music";

    game::Preferences::Instance().Level(1);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    const AudioSource& music = sourceAt("/GameplaySound");
    EXPECT_EQ(music.group, "music");
    // heard() has no term for distance, so its figure for the music holds only while the source is
    // not spatial.
    EXPECT_FALSE(music.spatial);
    const double matchMusic = heard(music, "sounds/match_theme.wav", true);

    for (const char* gun : {"/Boat/GunSelect/Gun 1", "/Boat/GunSelect/Gun 2", "/Boat/GunSelect/Gun 3"}) {
        const double shot = heard(sourceAt(gun), "sounds/gunshot.wav", false);
        // 6 dB is about twice the music's amplitude and 10 dB about three times.
        EXPECT_GE(shot - matchMusic, 6.0) << gun;
        EXPECT_LE(shot - matchMusic, 10.0) << gun << ": the music still carries";
    }
    const double splash = heard(templateSource("templates/effects/splash.json"), "sounds/splash.wav", false);
    EXPECT_GE(splash - matchMusic, 6.0) << "an animal hit close by";

    const auto* engine = h.runtime().find("/Boat")->getComponent<game::EngineSound>();
    ASSERT_TRUE(engine);
    const AudioSource& motor = sourceAt("/Boat");
    // The engine's idle volume replaces the one set on the source, so the motor is judged at its
    // quiet end here and at fullVolume below.
    EXPECT_LE(heard(motor, motor.clip, true, engine->idleVolume) - matchMusic, -6.0) << "a slow boat murmurs under the music";
    const double quietestGun = heard(sourceAt("/Boat/GunSelect/Gun 1"), "sounds/gunshot.wav", false);
    EXPECT_LE(heard(motor, motor.clip, true, engine->fullVolume) - quietestGun, -6.0) << "full speed stays under the guns";

    for (const char* sting : {"templates/match/level_complete.json", "templates/match/game_complete.json",
                              "templates/match/game_over.json"}) {
        const AudioSource& s = templateSource(sting);
        EXPECT_TRUE(s.ducksMusic) << sting;
        EXPECT_GE(heard(s, s.clip, false) - matchMusic, 10.0) << sting << ", before the music even dips";
    }
}

// On the device: the menu's music plays on into the match, where the match's theme takes over;
// the result sting dips the music under it.
TEST_F(SoundMix, TheMatchThemeTakesOverFromTheMenuAndTheResultStingDipsIt) {
    // OpenAL Soft reads this variable when it starts up, so it must be set before the output is
    // built. The null driver needs no sound hardware.
    setenv("ALSOFT_DRIVERS", "null", 1);
    host::OpenAlOutput out;
    ASSERT_FALSE(out.silent());
    const auto gain = [&](const AudioSource& s) {
        float g = 0.0f;
        // This reads back the gain the device source really holds, so the checks below cover the
        // whole path from mix to OpenAL.
        alGetSourcef(out.deviceSource(s), AL_GAIN, &g);
        return g;
    };
    const auto run = [&](double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0)); ++i) {
            h.step();
            // The output is updated after every step, so fades advance frame by frame. At 60
            // frames a second, 0.5 s is 30 rounds.
            out.update(h.runtime());
        }
    };
    // Music at 60 and effects at 100 are set outright, so the expected gains do not hang on the
    // defaults. Effects at 100 leave the sting at its own volume.
    h.runtime().audio().setGroupVolumes(60, 100);
    const float musicShare = 0.6f;

    ASSERT_TRUE(h.loadScene("MainMenu"));
    run(0.5);
    const AudioSource& menu = sourceAt("/Music");
    EXPECT_FLOAT_EQ(gain(menu), menu.volume * musicShare);

    game::Preferences::Instance().Level(1);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    // The extra half second lets the handover finish, since the gains below are compared with
    // their end values and not with a point in the fade.
    run(host::kMusicTakeoverSeconds + 0.5);
    const AudioSource& match = sourceAt("/GameplaySound");
    ASSERT_TRUE(menu.isClipPlaying()) << "the menu's music object lives on";
    // The menu's theme is faded to nothing but not stopped: it still plays, at gain 0.
    EXPECT_EQ(gain(menu), 0.0f);
    EXPECT_FLOAT_EQ(gain(match), match.volume * musicShare);

    game::GameManager::instance->GameOver();
    run(host::kDuckSeconds + 0.1);
    const AudioSource& sting = sourceAt("/Canvas/GameOver");
    EXPECT_TRUE(sting.isClipPlaying());
    EXPECT_FLOAT_EQ(gain(sting), sting.volume);
    // The source's volume, the player's share and the dip multiply together.
    EXPECT_FLOAT_EQ(gain(match), match.volume * musicShare * host::kDuckedMusic);
    // The two seconds let the sting run out, and the rest gives the music time to climb back.
    run(2.0 + host::kUnduckSeconds);
    EXPECT_FALSE(sting.isClipPlaying());
    EXPECT_FLOAT_EQ(gain(match), match.volume * musicShare) << "the music comes back after the sting";
}

}  // namespace
