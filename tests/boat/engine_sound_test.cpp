#include "boat/engine_sound.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "boat/ship_controller.h"
#include "host/audio/audio_source.h"
#include "host/ui/slider.h"
#include "support/game_harness.h"

namespace {

using game::EngineSound;
using game::ShipController;

// A boat as the template has it: the motor's loop, the controller that sets its pitch, the
// throttle lever on a controls panel, and the engine sound.
struct Boat {
    Boat() {
        host::Runtime& rt = h.runtime();
        controls = &rt.createObject("Controls");
        auto& lever = rt.createObject("Throttle", controls).addComponent<host::Slider>();
        host::SceneObject& b = rt.createObject("Boat");
        motor = &b.addComponent<host::AudioSource>([](host::AudioSource& s) {
            s.clip = "sounds/engine_loop.wav";
            s.loop = true;
            s.volume = 0.0f;
        });
        ship = &b.addComponent<ShipController>([&](ShipController& s) {
            s.BoatEngine = motor;
            s.Throttle = &lever;
        });
        engine = &b.addComponent<EngineSound>();
    }

    /// Holds the throttle input at `y` for `seconds`.
    void sail(float y, double seconds) {
        ship->input({0.0f, y});
        h.stepSeconds(seconds);
    }

    host::testing::Harness h{testsupport::gameOptions(/*projectContent=*/true)};
    host::SceneObject* controls = nullptr;
    host::AudioSource* motor = nullptr;
    ShipController* ship = nullptr;
    EngineSound* engine = nullptr;
};

struct Held {
    float throttle;
    float volume;  // 0: stopped
    float pitch;
};

class EngineSoundLevels : public ::testing::TestWithParam<Held> {};

// Idle 0.1 and full 0.3 by default; the pitch is the controller's, twice the speed from 0.5 up.
TEST_P(EngineSoundLevels, LoudnessFollowsTheSpeedAndTheThrottle) {
    Boat b;
    b.sail(GetParam().throttle, 30.0);
    EXPECT_NEAR(b.motor->volume, GetParam().volume, 1e-3f) << "speed " << b.ship->speed();
    EXPECT_NEAR(b.motor->pitch, GetParam().pitch, 1e-3f);
    EXPECT_EQ(b.motor->isClipPlaying(), GetParam().volume > 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineSoundLevels,
                         ::testing::Values(Held{0.0f, 0.0f, 0.5f},     // at rest: silent and stopped
                                           Held{0.05f, 0.12f, 0.5f},   // speed 0.1: a murmur
                                           Held{0.2f, 0.18f, 0.8f},    // speed 0.4
                                           Held{0.35f, 0.24f, 1.4f},   // speed 0.7
                                           Held{1.0f, 0.3f, 2.0f}));   // full speed

// Running at full speed, then something that leaves the boat unable to sail: the motor fades
// over real time, then stops; it starts again when the boat moves off.
TEST(EngineSound, FadesOutAndStopsWhenTheBoatCannotSailAndStartsAgain) {
    const struct {
        const char* name;
        std::function<void(Boat&)> stop;
        std::function<void(Boat&)> resume;
        double seconds;  // until it is silent
    } cases[] = {
        {"throttle let go", [](Boat& b) { b.ship->input({0.0f, 0.0f}); }, [](Boat& b) { b.ship->input({0.0f, 1.0f}); },
         15.0},
        {"game paused", [](Boat& b) { b.h.runtime().clock().setTimeScale(0.0f); },
         [](Boat& b) { b.h.runtime().clock().setTimeScale(1.0f); }, 0.7},
        {"controls put away", [](Boat& b) { b.controls->setActive(false); }, [](Boat& b) { b.controls->setActive(true); },
         0.7},
        {"controller off", [](Boat& b) { b.ship->setEnabled(false); }, [](Boat& b) { b.ship->setEnabled(true); }, 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Boat b;
        b.sail(1.0f, 5.0);
        ASSERT_TRUE(b.motor->isClipPlaying());
        c.stop(b);
        b.h.stepSeconds(0.3);
        EXPECT_GT(b.motor->volume, 0.0f) << "fades, does not cut";
        EXPECT_LT(b.motor->volume, 0.3f);
        b.h.stepSeconds(c.seconds);
        EXPECT_EQ(b.motor->volume, 0.0f);
        EXPECT_FALSE(b.motor->isClipPlaying());

        const int plays = b.motor->playCount();
        c.resume(b);
        b.ship->input({0.0f, 1.0f});
        b.h.stepSeconds(1.0);
        EXPECT_TRUE(b.motor->isClipPlaying());
        EXPECT_EQ(b.motor->playCount(), plays + 1);
        EXPECT_GT(b.motor->volume, 0.2f);
    }
}

}  // namespace
