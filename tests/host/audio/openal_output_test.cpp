#include <gtest/gtest.h>

#include <AL/al.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "host/audio/audio_source.h"
#include "host/audio/openal_output.h"
#include "host/testing/harness.h"
#include "tests/host/audio/tone_file.h"

namespace {

// The device's "null" back end mixes without hardware, so the output runs as on a desktop.
class OpenAlOutputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    void SetUp() override {
        writeTone("sounds/tone.wav", 0.5);
        writeTone("sounds/short.wav", 0.05);
    }

    void writeTone(const std::string& relative, double seconds) {
        ASSERT_TRUE(host::testing::writeTone(h.contentDir() / relative, seconds));
    }

    host::AudioSource& source(const std::function<void(host::AudioSource&)>& setup) {
        return h.runtime().createObject("Speaker").addComponent<host::AudioSource>(setup);
    }

    // One game frame, then the output brings the device in line (as the runtime does).
    void frame(host::OpenAlOutput& out) {
        h.step();
        out.update(h.runtime());
    }

    static ALint state(unsigned id) {
        ALint s = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &s);
        return s;
    }
    static float getf(unsigned id, ALenum what) {
        float v = 0;
        alGetSourcef(id, what, &v);
        return v;
    }

    host::testing::Harness h;
};

TEST_F(OpenAlOutputTest, SourcePlaysItsClipWithVolumePitchAndLoop) {
    host::OpenAlOutput out;
    ASSERT_FALSE(out.silent());
    host::AudioSource& engine = source([](host::AudioSource& s) {
        s.clip = "sounds/tone.wav";
        s.volume = 0.6f;
        s.pitch = 1.25f;
        s.loop = true;
        s.playOnStart = true;
    });
    frame(out);
    const unsigned id = out.deviceSource(engine);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(state(id), AL_PLAYING);
    EXPECT_FLOAT_EQ(getf(id, AL_GAIN), 0.6f);
    EXPECT_FLOAT_EQ(getf(id, AL_PITCH), 1.25f);
    ALint looping = 0, buffer = 0;
    alGetSourcei(id, AL_LOOPING, &looping);
    alGetSourcei(id, AL_BUFFER, &buffer);
    EXPECT_EQ(looping, AL_TRUE);
    EXPECT_NE(buffer, 0);

    // The engine's pitch follows the boat's speed frame by frame.
    engine.setPitch(0.8f);
    engine.setVolume(0.3f);
    frame(out);
    EXPECT_FLOAT_EQ(getf(id, AL_PITCH), 0.8f);
    EXPECT_FLOAT_EQ(getf(id, AL_GAIN), 0.3f);
    engine.setPitch(0.0f);
    frame(out);
    EXPECT_GT(getf(id, AL_PITCH), 0.0f) << "a zero pitch is as low as the device allows, not an error";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);

    engine.stop();
    frame(out);
    EXPECT_EQ(state(id), AL_STOPPED);
    engine.play();
    frame(out);
    EXPECT_EQ(state(id), AL_PLAYING);
}

TEST_F(OpenAlOutputTest, GlobalPauseHoldsEverySourceAndOneShot) {
    host::OpenAlOutput out;
    host::AudioSource& music = source([](host::AudioSource& s) {
        s.clip = "sounds/tone.wav";
        s.loop = true;
        s.playOnStart = true;
    });
    host::AudioSource& quiet = source([](host::AudioSource& s) { s.clip = "sounds/tone.wav"; });
    frame(out);
    music.playOneShot("sounds/tone.wav");
    frame(out);
    const unsigned shot = out.oneShotSources().back();
    ASSERT_EQ(state(shot), AL_PLAYING);

    h.runtime().audio().setGlobalPause(true);
    frame(out);
    EXPECT_EQ(state(out.deviceSource(music)), AL_PAUSED);
    EXPECT_EQ(state(shot), AL_PAUSED);
    music.playOneShot("sounds/tone.wav");
    frame(out);
    EXPECT_EQ(state(out.oneShotSources().back()), AL_PAUSED) << "a one-shot started in the pause waits for its end";

    h.runtime().audio().setGlobalPause(false);
    frame(out);
    EXPECT_EQ(state(out.deviceSource(music)), AL_PLAYING);
    EXPECT_EQ(state(shot), AL_PLAYING);
    EXPECT_NE(state(out.deviceSource(quiet)), AL_PLAYING) << "the pause's end starts nothing that was not playing";
}

TEST_F(OpenAlOutputTest, OneShotsSoundAtTheirScaledVolumeOverTheClip) {
    host::OpenAlOutput out;
    host::AudioSource& arrow = source([](host::AudioSource& s) {
        s.clip = "sounds/tone.wav";
        s.volume = 0.5f;
        s.pitch = 1.5f;
    });
    frame(out);
    struct Shot {
        float scale;
        float gain;
    };
    for (const Shot& s : {Shot{1.0f, 0.5f}, Shot{0.3f, 0.15f}, Shot{2.0f, 1.0f}}) {
        arrow.playOneShot("sounds/short.wav", s.scale);
        frame(out);
        const unsigned id = out.oneShotSources().back();
        EXPECT_EQ(state(id), AL_PLAYING);
        EXPECT_NEAR(getf(id, AL_GAIN), s.gain, 1e-5f) << "scale " << s.scale;
        EXPECT_FLOAT_EQ(getf(id, AL_PITCH), 1.5f);
    }
    EXPECT_NE(state(out.deviceSource(arrow)), AL_PLAYING) << "one-shots leave the source's own clip alone";

    arrow.playOneShot("sounds/short.wav", 0.5f);
    arrow.playOneShot("sounds/tone.wav", 0.5f);
    frame(out);
    const auto shots = out.oneShotSources();
    EXPECT_EQ(state(shots[shots.size() - 1]), AL_PLAYING) << "two one-shots in one frame both sound";
    EXPECT_EQ(state(shots[shots.size() - 2]), AL_PLAYING);
}

TEST_F(OpenAlOutputTest, MoreOneShotsThanVoicesTakeOverTheOldest) {
    host::OpenAlOutput out({.deviceName = "", .oneShotVoices = 2});
    host::AudioSource& gun = source([](host::AudioSource& s) { s.volume = 1.0f; });
    frame(out);
    gun.playOneShot("sounds/tone.wav", 0.1f);
    gun.playOneShot("sounds/tone.wav", 0.2f);
    gun.playOneShot("sounds/tone.wav", 0.3f);
    frame(out);
    const auto shots = out.oneShotSources();
    ASSERT_EQ(shots.size(), 2u);
    EXPECT_NEAR(getf(shots[0], AL_GAIN), 0.2f, 1e-5f);
    EXPECT_NEAR(getf(shots[1], AL_GAIN), 0.3f, 1e-5f) << "the newest shot is always heard";
    EXPECT_EQ(state(shots[1]), AL_PLAYING);
}

TEST_F(OpenAlOutputTest, BadClipsAndRemovedSourcesAreQuiet) {
    host::OpenAlOutput out;
    host::AudioSource& broken = source([](host::AudioSource& s) {
        s.clip = "sounds/missing.wav";
        s.playOnStart = true;
    });
    source([](host::AudioSource& s) { s.playOnStart = true; });  // no clip at all
    h.writeContent("sounds/text.wav", "not a sound");
    broken.playOneShot("sounds/text.wav");
    frame(out);
    broken.play();
    frame(out);
    EXPECT_EQ(h.loggedCount("Sound clip sounds/missing.wav could not be read: System error : No such file or directory."), 1)
        << testing::PrintToString(h.log());
    int textLines = 0;
    for (const std::string& line : h.log()) textLines += line.rfind("Sound clip sounds/text.wav could not be read", 0) == 0;
    EXPECT_EQ(textLines, 1);
    EXPECT_FALSE(broken.isPlaying()) << "a clip that cannot be read has nothing to play";
    EXPECT_EQ(broken.playCount(), 2) << "the game's calls are untouched";

    const unsigned id = out.deviceSource(broken);
    ASSERT_TRUE(alIsSource(id));
    h.runtime().remove(broken.object());
    frame(out);
    out.update(h.runtime());
    EXPECT_FALSE(alIsSource(id)) << "a removed source frees its device source";
}

// A clip path may not lead out of the content folder, even to a good sound file.
TEST_F(OpenAlOutputTest, ClipsOutsideTheContentFolderAreRefused) {
    writeTone("../outside.wav", 0.5);
    const std::string absolute = (h.contentDir().parent_path() / "outside.wav").string();
    ASSERT_TRUE(std::filesystem::exists(absolute));
    host::OpenAlOutput out;
    host::AudioSource& speaker = source([](host::AudioSource& s) {
        s.clip = "sounds/../../outside.wav";
        s.playOnStart = true;
    });
    speaker.playOneShot(absolute);
    frame(out);
    frame(out);
    EXPECT_EQ(h.loggedCount("Sound clip sounds/../../outside.wav is refused: \"..\" leaves the content folder"), 1)
        << testing::PrintToString(h.log());
    EXPECT_EQ(h.loggedCount("Sound clip " + absolute + " is refused: an absolute path leaves the content folder"), 1);
    EXPECT_NE(state(out.deviceSource(speaker)), AL_PLAYING);
}

TEST_F(OpenAlOutputTest, WithoutADeviceTheGameRunsTheSameInSilence) {
    host::OpenAlOutput out({.deviceName = "no such device"});
    EXPECT_TRUE(out.silent());
    host::AudioSource& music = source([](host::AudioSource& s) {
        s.clip = "sounds/tone.wav";
        s.loop = true;
        s.playOnStart = true;
    });
    for (int i = 0; i < 3; ++i) frame(out);
    music.playOneShot("sounds/tone.wav", 0.5f);
    h.runtime().audio().setGlobalPause(true);
    frame(out);
    EXPECT_EQ(h.loggedCount("No sound device could be opened: the game plays without sound"), 1);
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_EQ(music.playCount(), 1);
    ASSERT_EQ(music.oneShots().size(), 1u);
    EXPECT_EQ(out.deviceSource(music), 0u);
}

}  // namespace
