/*
 * Checks what the OpenAL output sets on the device by asking OpenAL itself, rather than trusting
 * the output's own record. A test creates sources in a harness runtime, runs frames that step the
 * game and then update the output, and reads gain, pitch, state or position from the device source
 * that belongs to a component or a one-shot. Calls on a source between frames reach the device
 * with the next update, so each change is followed by a frame before it is checked. Faults the
 * player should hear about are looked up in the harness log, where a repeated problem has to leave
 * a single line.
 */
#include <gtest/gtest.h>

#include "host/prefs/player_options.h"

#include <AL/al.h>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include <glm/glm.hpp>

#include "host/audio/audio_source.h"
#include "host/audio/mix.h"
#include "host/audio/openal_output.h"
#include "host/testing/harness.h"
#include "tests/host/audio/tone_file.h"

namespace {

// The device's "null" back end mixes without hardware, so the output runs as on a desktop.
class OpenAlOutputTest : public ::testing::Test {
protected:
    // OpenAL Soft reads ALSOFT_DRIVERS when it initialises, so the variable has to be set before
    // the first test constructs an output; setting it later would not change the back end.
    static void SetUpTestSuite() { setenv("ALSOFT_DRIVERS", "null", 1); }

    // The clips exist before any source is created, because a source with playOnStart asks for its
    // file in the first frame. A fatal failure here makes gtest skip the test body.
    void SetUp() override {
        writeTone("sounds/tone.wav", 0.5);
        writeTone("sounds/short.wav", 0.05);
    }

    // ASSERT_TRUE leaves only this helper, not the test that called it. A failed write in a test
    // body is therefore reported, but the body runs on.
    void writeTone(const std::string& relative, double seconds) {
        ASSERT_TRUE(host::testing::writeTone(h.contentDir() / relative, seconds));
    }

    // Each source gets an object of its own, so moving or removing one leaves the others alone.
    // All of those objects are called "Speaker", which is why log lines about a source name
    // /Speaker. The fields go in through the callback handed to addComponent, so that playOnStart
    // and the clip are in place for the first frame.
    host::AudioSource& source(const std::function<void(host::AudioSource&)>& setup) {
        return h.runtime().createObject("Speaker").addComponent<host::AudioSource>(setup);
    }

    // One game frame, then the output brings the device in line (as the runtime does).
    void frame(host::OpenAlOutput& out) {
        // The game steps first, so the output sees this frame's positions and play calls; the
        // other way round, each check would lag one frame behind.
        h.step();
        out.update(h.runtime());
    }

    static ALint state(unsigned id) {
        // Zero is none of OpenAL's source states, so a query that fails, for instance on id 0,
        // compares unequal to AL_PLAYING, AL_PAUSED and AL_STOPPED instead of reading an
        // uninitialised value.
        ALint s = 0;
        alGetSourcei(id, AL_SOURCE_STATE, &s);
        return s;
    }
    static float getf(unsigned id, ALenum what) {
        float v = 0;
        alGetSourcef(id, what, &v);
        return v;
    }
    static glm::vec3 get3(unsigned id, ALenum what) {
        glm::vec3 v{0.0f};
        alGetSource3f(id, what, &v.x, &v.y, &v.z);
        return v;
    }
    static ALint geti(unsigned id, ALenum what) {
        ALint v = 0;
        alGetSourcei(id, what, &v);
        return v;
    }

    // As the settings panel does: the run applies the player's options to the sound.
    void setVolumes(int musicPercent, int effectsPercent) {
        // Starts from the current values so that the options not named here stay as they are. The
        // percentages are passed on unclamped, which lets a test hand in 140 or -5.
        host::PlayerOptions options = h.runtime().playerOptions().values();
        options.musicVolume = musicPercent;
        options.effectsVolume = effectsPercent;
        h.runtime().playerOptions().set(options, h.runtime().preferences());
    }
    // The music gain under the options now in force. Tests compare against this value, so they
    // hold whatever the default music volume is.
    [[nodiscard]] float musicGain() { return h.runtime().audio().groupGain(host::SoundGroup::Music); }
    // Game time at 60 frames a second: 0.05 s is 3 frames. Rounding keeps a product that lands
    // just below a whole number from losing a frame.
    void frames(host::OpenAlOutput& out, double seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60.0)); ++i) frame(out);
    }

    // Returns a setup for source() that makes looping, non-spatial music. It can also be called
    // inside another setup, as music()(s), with single fields changed afterwards. The lambda keeps
    // the bare pointer, so the clip name has to outlive it; a string literal does.
    static std::function<void(host::AudioSource&)> music(const char* clip = "sounds/tone.wav") {
        return [clip](host::AudioSource& s) {
            s.clip = clip;
            s.group = "music";
            s.spatial = false;
            s.loop = true;
            s.playOnStart = true;
        };
    }

    // gtest builds a new fixture for each test, so content folder, runtime and log start fresh. An
    // output declared in a test body is destroyed before this harness, and so never outlives the
    // runtime it was updated from.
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
    // The id is looked up once and used to the end of the test, so the test also relies on a
    // source keeping its device source through pitch changes, stop and play.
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
    // OpenAL keeps an error until it is read, so this can also catch one left by an earlier call
    // and not just by the zero pitch.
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
    // Has a clip but is never told to play. It shows that the end of the pause resumes what was
    // playing and does not simply start every source.
    host::AudioSource& quiet = source([](host::AudioSource& s) { s.clip = "sounds/tone.wav"; });
    frame(out);
    music.playOneShot("sounds/tone.wav");
    frame(out);
    // back() is the newest shot's device source. The id is kept because the shot started during
    // the pause becomes the new back().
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
    // The scale handed to playOneShot and the gain expected from a source of volume 0.5.
    struct Shot {
        float scale;
        float gain;
    };
    // Gain is volume times scale: 0.5 * 0.3 = 0.15, and 0.5 * 2.0 = 1.0, so a scale above 1 is not
    // cut to 1 before it is multiplied. The pitch is the source's own, 1.5.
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
    // With two voices and three shots in one frame, the shot at 0.1 loses its voice to the one at
    // 0.3. The list runs from oldest to newest, so 0.2 and 0.3 are left in that order.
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
    // A second play of the missing clip, after it has already failed once. The log must still hold
    // one line for it, while playCount reaches 2: one from playOnStart and one from this call.
    broken.play();
    frame(out);
    EXPECT_EQ(h.loggedCount("Sound clip sounds/missing.wav could not be read: System error : No such file or directory."), 1)
        << testing::PrintToString(h.log());
    int textLines = 0;
    // Matches the start of the line only, since the reason that follows it is worded by the sound
    // library.
    for (const std::string& line : h.log()) textLines += line.rfind("Sound clip sounds/text.wav could not be read", 0) == 0;
    EXPECT_EQ(textLines, 1);
    EXPECT_FALSE(broken.isPlaying()) << "a clip that cannot be read has nothing to play";
    EXPECT_EQ(broken.playCount(), 2) << "the game's calls are untouched";

    // The id is taken before the removal, so the last check needs OpenAL alone and no longer
    // touches the component.
    const unsigned id = out.deviceSource(broken);
    ASSERT_TRUE(alIsSource(id));
    h.runtime().remove(broken.object());
    frame(out);
    // An update with no game step before it, so the output also has to cope with a source it has
    // already let go.
    out.update(h.runtime());
    EXPECT_FALSE(alIsSource(id)) << "a removed source frees its device source";
}

// A clip path may not lead out of the content folder, even to a good sound file.
TEST_F(OpenAlOutputTest, ClipsOutsideTheContentFolderAreRefused) {
    // Lands beside the content folder. The file is real and playable, so the refusal below cannot
    // be mistaken for a missing or unreadable clip.
    writeTone("../outside.wav", 0.5);
    const std::string absolute = (h.contentDir().parent_path() / "outside.wav").string();
    ASSERT_TRUE(std::filesystem::exists(absolute));
    host::OpenAlOutput out;
    host::AudioSource& speaker = source([](host::AudioSource& s) {
        // "sounds/.." is the content folder itself and the second ".." its parent, so this path
        // and the absolute one below name the same file by two routes, each with its own log line.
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

// The device hears a spatial source where its object is, from the main camera's place and
// facing: a source on the camera's right comes out on the listener's right.
TEST_F(OpenAlOutputTest, SpatialSourcesSitAtTheirObjectsAndTheListenerAtTheMainCamera) {
    host::OpenAlOutput out;
    ASSERT_FALSE(out.silent());
    host::SceneObject& camera = h.runtime().createObject("Camera");
    camera.setTag("MainCamera");
    camera.transform().setPosition({1.0f, 2.0f, 3.0f});
    camera.transform().setLocalEulerDegrees({0.0f, 90.0f, 0.0f});  // looks along +x
    host::AudioSource& splash = source([](host::AudioSource& s) {
        s.clip = "sounds/tone.wav";
        s.loop = true;
        s.playOnStart = true;
        s.spatial = true;
        s.referenceDistance = 3.0f;
        s.maxDistance = 40.0f;
    });
    host::AudioSource& theme = source(music());
    const glm::vec3 start = camera.transform().position() + 5.0f * camera.transform().right();
    splash.object().transform().setPosition(start);
    frame(out);

    glm::vec3 ear{0.0f};
    float facing[6] = {};
    alGetListener3f(AL_POSITION, &ear.x, &ear.y, &ear.z);
    // OpenAL fills six floats: the direction faced, then the up direction.
    alGetListenerfv(AL_ORIENTATION, facing);
    const glm::vec3 at{facing[0], facing[1], facing[2]};
    const glm::vec3 up{facing[3], facing[4], facing[5]};
    // OpenAL's axes are right-handed, so this product points to the listener's right. Measuring
    // along the listener's own axes tests what is heard, whatever signs the output uses to carry
    // game coordinates over to the device.
    const glm::vec3 right = glm::cross(at, up);  // the device's right of its listener
    const unsigned id = out.deviceSource(splash);
    EXPECT_EQ(geti(id, AL_SOURCE_RELATIVE), AL_FALSE);
    EXPECT_FLOAT_EQ(getf(id, AL_REFERENCE_DISTANCE), 3.0f);
    EXPECT_FLOAT_EQ(getf(id, AL_MAX_DISTANCE), 40.0f);
    const glm::vec3 toSource = get3(id, AL_POSITION) - ear;
    EXPECT_NEAR(glm::dot(toSource, right), 5.0f, 1e-4f) << "heard on the right, where the camera sees it";
    EXPECT_NEAR(glm::dot(toSource, at), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::dot(toSource, up), 0.0f, 1e-4f);

    // Half a metre a frame along the camera's view: 30 m/s toward where it looks.
    splash.object().transform().setPosition(start + glm::vec3(0.5f, 0.0f, 0.0f));
    frame(out);
    EXPECT_NEAR(glm::dot(get3(id, AL_POSITION) - ear, at), 0.5f, 1e-4f) << "the source follows its object";
    EXPECT_NEAR(glm::dot(get3(id, AL_VELOCITY), at), 30.0f, 0.01f);
    // About 50 m in one frame would be 3000 m/s. Passed on as velocity, that would bend the pitch
    // through the Doppler effect, so the output has to report zero.
    splash.object().transform().setPosition(start + glm::vec3(0.0f, 0.0f, 50.0f));
    frame(out);
    EXPECT_EQ(get3(id, AL_VELOCITY), glm::vec3(0.0f)) << "a jump is no motion";

    const unsigned flat = out.deviceSource(theme);
    EXPECT_EQ(geti(flat, AL_SOURCE_RELATIVE), AL_TRUE) << "music plays the same wherever the camera is";
    // A relative source is placed from the listener, so the zero position is right at the ear.
    EXPECT_EQ(get3(flat, AL_POSITION), glm::vec3(0.0f));
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(OpenAlOutputTest, AStereoClipOnASpatialSourceIsToldOnceAndPlaysTheSameEverywhere) {
    // Two channels: OpenAL places mono buffers in space and plays stereo ones unplaced. The clip
    // is used both as the source's own sound and as a one-shot, yet the notice may appear just
    // once.
    ASSERT_TRUE(host::testing::writeTone(h.contentDir() / "sounds/wide.wav", 0.5, 2));
    host::OpenAlOutput out;
    host::AudioSource& speaker = source([](host::AudioSource& s) {
        s.clip = "sounds/wide.wav";
        s.loop = true;
        s.playOnStart = true;
        s.spatial = true;
    });
    speaker.object().transform().setPosition({30.0f, 0.0f, 0.0f});
    frame(out);
    speaker.playOneShot("sounds/wide.wav");
    frame(out);
    EXPECT_EQ(state(out.deviceSource(speaker)), AL_PLAYING);
    EXPECT_EQ(geti(out.deviceSource(speaker), AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(geti(out.oneShotSources().back(), AL_SOURCE_RELATIVE), AL_TRUE);
    EXPECT_EQ(h.loggedCount("Sound clip sounds/wide.wav is stereo and cannot be placed: it plays the same everywhere"), 1)
        << testing::PrintToString(h.log());
}

// The player's music and effects volumes, out of range too.
TEST_F(OpenAlOutputTest, ThePlayersGroupVolumesScaleEveryGainAsSoonAsTheyChange) {
    host::OpenAlOutput out;
    host::AudioSource& theme = source([](host::AudioSource& s) {
        music()(s);
        s.volume = 0.5f;
    });
    host::AudioSource& gun = source([](host::AudioSource& s) { s.volume = 0.8f; });
    host::AudioSource& misnamed = source([](host::AudioSource& s) {
        music()(s);
        s.group = "Music";
    });
    // Different percentages show which group a source fell into: the misnamed one has gain 0.5,
    // where the music group would give 0.4. The shot gets volume 0.8 * scale 0.5 * group 0.5 =
    // 0.2.
    setVolumes(40, 50);
    frame(out);
    gun.playOneShot("sounds/tone.wav", 0.5f);
    frame(out);
    const unsigned shot = out.oneShotSources().back();
    EXPECT_NEAR(getf(out.deviceSource(theme), AL_GAIN), 0.5f * 0.4f, 1e-5f);
    EXPECT_NEAR(getf(shot, AL_GAIN), 0.8f * 0.5f * 0.5f, 1e-5f);
    EXPECT_NEAR(getf(out.deviceSource(misnamed), AL_GAIN), 0.5f, 1e-5f) << "a group of another name plays as effects";

    // Out-of-range values end at the limits: 140 counts as 100, so the theme returns to its own
    // 0.5, and -5 counts as 0, which silences the effects.
    setVolumes(140, -5);
    frame(out);
    EXPECT_NEAR(getf(out.deviceSource(theme), AL_GAIN), 0.5f, 1e-5f);
    EXPECT_EQ(getf(shot, AL_GAIN), 0.0f) << "a shot already sounding follows the change";
    EXPECT_EQ(getf(out.deviceSource(misnamed), AL_GAIN), 0.0f);
    EXPECT_EQ(h.loggedCount("AudioSource on /Speaker: group \"Music\" is neither \"music\" nor \"effects\"; it plays as effects"), 1)
        << testing::PrintToString(h.log());
}

// The menu's music plays on into a match whose own music takes over; a result sting dips
// whatever music is left.
TEST_F(OpenAlOutputTest, NewerMusicTakesOverFromOlderAndAStingDipsIt) {
    writeTone("sounds/sting.wav", 1.0);
    host::OpenAlOutput out;
    host::AudioSource& menu = source(music());
    frame(out);
    const float full = musicGain();
    EXPECT_FLOAT_EQ(getf(out.deviceSource(menu), AL_GAIN), full) << "the first music starts at once";

    host::AudioSource& match = source(music());
    // Two frames are enough for the newer music to start but leave the fade barely begun, hence
    // the 5 percent margins on both sides.
    frame(out);
    frame(out);
    EXPECT_GT(getf(out.deviceSource(menu), AL_GAIN), 0.95f * full);
    EXPECT_LT(getf(out.deviceSource(match), AL_GAIN), 0.05f * full) << "newer music fades in, it does not jump";
    frames(out, host::kMusicTakeoverSeconds);
    EXPECT_EQ(getf(out.deviceSource(menu), AL_GAIN), 0.0f);
    EXPECT_FLOAT_EQ(getf(out.deviceSource(match), AL_GAIN), full);
    // At gain 0 the older music still counts as playing, which is what lets it come back without a
    // new play call.
    EXPECT_TRUE(menu.isClipPlaying()) << "the older music only steps aside";

    match.stop();
    frames(out, host::kMusicTakeoverSeconds);
    EXPECT_FLOAT_EQ(getf(out.deviceSource(menu), AL_GAIN), full) << "and comes back when the newer one stops";

    host::AudioSource& sting = source([](host::AudioSource& s) {
        s.clip = "sounds/sting.wav";
        s.spatial = false;
        s.ducksMusic = true;
    });
    frame(out);
    sting.play();
    // The extra 0.05 s is 3 frames of margin, so the dip has finished when the gain is compared.
    frames(out, host::kDuckSeconds + 0.05);
    EXPECT_FLOAT_EQ(getf(out.deviceSource(menu), AL_GAIN), full * host::kDuckedMusic);
    EXPECT_FLOAT_EQ(getf(out.deviceSource(sting), AL_GAIN), 1.0f) << "the sting itself is an effect";
    // The sting lasts 1 s and the music then needs kUnduckSeconds to rise. The frames already run
    // since play() come on top and serve as margin.
    frames(out, 1.0 + host::kUnduckSeconds);
    EXPECT_FALSE(sting.isPlaying());
    EXPECT_FLOAT_EQ(getf(out.deviceSource(menu), AL_GAIN), full);
}

TEST_F(OpenAlOutputTest, WithoutADeviceTheGameRunsTheSameInSilence) {
    host::OpenAlOutput out({.deviceName = "no such device"});
    EXPECT_TRUE(out.silent());
    host::AudioSource& music = source([](host::AudioSource& s) {
        s.clip = "sounds/tone.wav";
        s.loop = true;
        s.playOnStart = true;
    });
    // Several updates, because a message written on each of them would show up as more than one
    // log line.
    for (int i = 0; i < 3; ++i) frame(out);
    music.playOneShot("sounds/tone.wav", 0.5f);
    h.runtime().audio().setGlobalPause(true);
    frame(out);
    EXPECT_EQ(h.loggedCount("No sound device could be opened: the game plays without sound"), 1);
    EXPECT_EQ(h.log().size(), 1u);
    EXPECT_TRUE(music.isPlaying());
    // playOnStart counts as one play, and the one-shot adds none. The one-shot is still recorded
    // on the source, so game code sees the same state with or without a device.
    EXPECT_EQ(music.playCount(), 1);
    ASSERT_EQ(music.oneShots().size(), 1u);
    EXPECT_EQ(out.deviceSource(music), 0u);
}

}  // namespace
