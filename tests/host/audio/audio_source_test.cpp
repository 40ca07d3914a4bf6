/*
 * Tests when an audio source counts as playing, using two short tone files written into the
 * content folder. The fixture creates sources in a harness that advances 1/60 s a frame, and
 * secondsUntilSilent() steps it until a source falls silent. The tests compare that time with the
 * clip's length under pitch, looping, pausing, restarting and stopping. One-shots and the clip are
 * tracked apart: isPlaying() covers both, isClipPlaying() the clip alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/audio/audio_source.h"
#include "host/testing/harness.h"
#include "tests/host/audio/tone_file.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The game asks a source whether its sound is over; the answer comes from the clips'
// lengths, with or without a sound device, frame by frame in real time.
class AudioSourcePlaying : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host::testing::writeTone(h.contentDir() / "sounds/half.wav", 0.5));
        ASSERT_TRUE(host::testing::writeTone(h.contentDir() / "sounds/tenth.wav", 0.1));
    }

    // Each call makes a new object, so sources from earlier cases live on in the same runtime. The
    // setup function fills in the fields, and a playOnStart set there takes effect in the step
    // that follows.
    host::AudioSource& source(const std::function<void(host::AudioSource&)>& setup = {}) {
        return h.runtime().createObject("Speaker").addComponent<host::AudioSource>(setup);
    }

    // Seconds of frames until the source falls silent (the cap when it never does).
    double secondsUntilSilent(const host::AudioSource& s, double cap = 3.0) {
        // Asks before each step, so a source that is already silent gives 0. The result is a whole
        // number of frames, which is why callers allow two frames, about 0.033 s, of slack.
        int frames = 0;
        while (s.isPlaying() && frames * kFrame < cap) {
            h.step();
            ++frames;
        }
        return frames * kFrame;
    }

    host::testing::Harness h{host::testing::withFrameDelta(kFrame)};
};

TEST_F(AudioSourcePlaying, AClipEndsAfterItsLengthAtItsPitchUnlessItLoops) {
    const struct {
        const char* name;
        float pitch;
        bool loop;
        double seconds;  // 3: still playing at the cap
    } cases[] = {
        {"plain", 1.0f, false, 0.5},
        {"twice as fast", 2.0f, false, 0.25},
        {"half as fast", 0.5f, false, 1.0},
        {"looping", 1.0f, true, 3.0},
    };
    for (const auto& c : cases) {
        host::AudioSource& s = source([&](host::AudioSource& a) {
            a.clip = "sounds/half.wav";
            a.pitch = c.pitch;
            a.loop = c.loop;
            a.playOnStart = true;
        });
        h.step();
        ASSERT_TRUE(s.isPlaying()) << c.name;
        // Pitch divides the length: the 0.5 s clip lasts 0.25 s at pitch 2 and 1 s at pitch 0.5.
        EXPECT_NEAR(secondsUntilSilent(s), c.seconds, 2 * kFrame) << c.name;
        EXPECT_EQ(s.isPlaying(), c.loop) << c.name;
    }
}

TEST_F(AudioSourcePlaying, OneShotsPlayUntilTheLongestEndsAndLeaveTheClipAlone) {
    host::AudioSource& gun = source([](host::AudioSource& a) { a.clip = "sounds/half.wav"; });
    h.step();
    EXPECT_FALSE(gun.isPlaying());
    gun.playOneShot("sounds/tenth.wav");
    gun.playOneShot("sounds/half.wav", 0.5f);
    EXPECT_TRUE(gun.isPlaying()) << "a one-shot sounds from the call on";
    EXPECT_FALSE(gun.isClipPlaying());
    // At 0.2 s the 0.1 s shot is over and the 0.5 s one has about 0.3 s left, so the source's
    // silence depends on the longer shot.
    h.stepSeconds(0.2);
    EXPECT_TRUE(gun.isPlaying()) << "the longer shot still sounds";
    EXPECT_NEAR(secondsUntilSilent(gun) + 0.2, 0.5, 2 * kFrame);
    EXPECT_FALSE(gun.isClipPlaying());
    EXPECT_EQ(gun.oneShots().size(), 2u) << "the record of shots stays";
}

// The global pause holds the sound; a game-time scale of 0 (a pause menu) does not, as the
// device keeps playing then too.
TEST_F(AudioSourcePlaying, TheGlobalPauseHoldsTheCountAndTheTimeScaleDoesNot) {
    host::AudioSource& music = source([](host::AudioSource& a) {
        a.clip = "sounds/half.wav";
        a.playOnStart = true;
    });
    h.step();
    music.playOneShot("sounds/half.wav");
    h.stepSeconds(0.25);
    h.runtime().audio().setGlobalPause(true);
    // Two seconds are far more than the 0.25 s that clip and one-shot have left, so both would be
    // over if the pause did not hold their count.
    h.stepSeconds(2.0);
    EXPECT_TRUE(music.isClipPlaying());
    EXPECT_TRUE(music.isPlaying());
    h.runtime().audio().setGlobalPause(false);
    // With the time scale at 0 game time stands still, yet the remaining 0.25 s must still run
    // out, so the count cannot go by scaled time.
    h.runtime().clock().setTimeScale(0.0f);
    EXPECT_NEAR(secondsUntilSilent(music), 0.25, 2 * kFrame);
}

TEST_F(AudioSourcePlaying, PlayStartsTheClipAgainFromItsBeginning) {
    host::AudioSource& s = source([](host::AudioSource& a) {
        a.clip = "sounds/half.wav";
        a.playOnStart = true;
    });
    h.step();
    h.stepSeconds(0.4);
    ASSERT_TRUE(s.isPlaying());
    // Only 0.1 s of the clip is left here; the full 0.5 s measured next shows a restart rather
    // than a continuation. The automatic start counts as the first play.
    s.play();
    EXPECT_NEAR(secondsUntilSilent(s), 0.5, 2 * kFrame);
    EXPECT_EQ(s.playCount(), 2);
}

// stop() ends the clip only: a one-shot sounds on, as it does on the device.
TEST_F(AudioSourcePlaying, NothingPlaysOnceStoppedTurnedOffOrUnreadable) {
    const struct {
        const char* name;
        const char* clip;
        std::function<void(host::AudioSource&)> after;
        bool oneShotSoundsOn;
    } cases[] = {
        {"stopped", "sounds/half.wav", [](host::AudioSource& s) { s.stop(); }, true},
        {"object turned off", "sounds/half.wav", [](host::AudioSource& s) { s.object().setActive(false); }, false},
        {"component turned off", "sounds/half.wav", [](host::AudioSource& s) { s.setEnabled(false); }, false},
        {"missing file", "sounds/missing.wav", [](host::AudioSource&) {}, false},
        {"outside the content folder", "../half.wav", [](host::AudioSource&) {}, false},
        {"not a sound", "sounds/text.wav", [](host::AudioSource&) {}, false},
    };
    h.writeContent("sounds/text.wav", "not a sound");
    for (const auto& c : cases) {
        host::AudioSource& s = source([&](host::AudioSource& a) {
            a.clip = c.clip;
            // A looping clip does not end by itself, so silence below must come from the action or
            // from the unreadable file.
            a.loop = true;
            a.playOnStart = true;
        });
        h.step();
        // The one-shot uses the same path as the clip, so a bad file is tried both ways. A
        // readable one lasts 0.5 s and is still sounding a frame later unless the action cut it
        // off.
        s.playOneShot(c.clip);
        c.after(s);
        h.step();
        EXPECT_FALSE(s.isClipPlaying()) << c.name;
        EXPECT_EQ(s.isPlaying(), c.oneShotSoundsOn) << c.name;
    }
}

}  // namespace
