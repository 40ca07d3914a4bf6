#pragma once
// The bot's match: it picks the animal that soonest does harm that matters (one making for
// the yacht, the fishes or a beach before one biting a sound boat) and keeps its shots on it
// until it dies. It brings the boat to a range its shots hit from, turns the boat and the view
// onto the animal and fires when the animal sits on the crosshair and holds still there. Too
// close, it turns out of the way; held by land, it turns off it.

#include <cstdint>
#include <map>
#include <optional>

#include <glm/glm.hpp>

#include "bot/sight.h"

namespace bot {

/// What the bot's hands do this frame, in the named inputs' units.
struct Controls {
    /// "Horizontal", -1 (left) to 1 (right).
    float steer = 0.0f;
    /// "Vertical", -1 to 1.
    float throttle = 0.0f;
    /// The look axes ("Mouse X", "Mouse Y"): a turn of the view this frame, right and up positive.
    float lookX = 0.0f, lookY = 0.0f;
    /// Press the fire button now.
    bool fire = false;
    /// Hold the pick-up button (on foot).
    bool pickUp = false;
};

struct PilotOptions {
    /// Distances (world units, from the boat) that shots fired straight ahead hit from while
    /// the view cannot pitch: the shot's drop brings it to the water there.
    float levelNear = 19.0f, levelFar = 28.0f;
    /// The same once the view pitches onto the animal, so shots go where the crosshair is.
    float aimedNear = 2.0f, aimedFar = 40.0f;
    /// Seconds between presses of the fire button (the bow's draw and reload) where the HUD
    /// shows no reload bar to tell when the weapon is ready.
    float fireInterval = 0.65f;
    /// World units per second of a shot, to lead a moving animal.
    float shotSpeed = 40.0f;
    /// The boat's top speed, world units per second.
    float topSpeed = 7.0f;
};

class Pilot {
public:
    explicit Pilot(PilotOptions options = {}) : m_options(options) {}

    /// This frame's controls; call once a frame with what the frame shows.
    [[nodiscard]] Controls decide(const Sight& sight);

    /// The animal aimed at; 0 without one.
    [[nodiscard]] std::uint64_t target() const { return m_target; }
    /// Whether the look axes were seen to pitch the view this match.
    [[nodiscard]] bool viewPitches() const { return m_pitchSeen; }
    /// Starts a new match: nothing seen, nothing aimed at.
    void reset();

private:
    enum class Leg { Approach, Engage, Retreat };
    /// Distances from the boat that shots hit from, and the one to keep.
    struct Band {
        float nearest, farthest, middle;
    };
    struct Track {
        glm::vec3 position{0.0f};
        glm::vec3 velocity{0.0f};
        float health = 1.0f;
        /// Game time of its latest hit.
        double hitAt = -1e9;
        /// It has shown it is after the boat.
        bool struck = false;
    };

    void track(const Sight& sight, float dt);
    [[nodiscard]] float urgency(const Sight& sight, const SeenAnimal& animal) const;
    /// The boat's bar on the HUD; whole when there is none.
    [[nodiscard]] static float boatHealth(const Sight& sight);
    [[nodiscard]] const SeenAnimal* chooseTarget(const Sight& sight, float reach);
    [[nodiscard]] float steerToward(float heading, float dt);
    [[nodiscard]] float throttleFor(float speed) const;
    /// Steering and throttle: into the band, and out of it when the animal comes too close.
    void drive(const Sight& sight, const Band& band, float distance, glm::vec3 lead, float dt, Controls& controls);
    /// The look axes onto `lead`, and the shot once it sits on the crosshair.
    void aim(const Sight& sight, const Band& band, const SeenAnimal& target, float distance, glm::vec3 lead, float dt,
             Controls& controls);
    /// The heading that takes the boat away from land it is stuck against, while that lasts.
    [[nodiscard]] std::optional<float> unstick(const Sight& sight, float wantedSpeed, float dt);

    PilotOptions m_options;
    std::map<std::uint64_t, Track> m_tracks;
    std::uint64_t m_target = 0;
    double m_targetSince = 0.0;
    Leg m_leg = Leg::Approach;
    double m_lastTime = -1.0;
    double m_lastPress = -1e9;
    // The boat: where it was, its speed along its heading and its turn rate.
    std::optional<Pose> m_lastPose;
    float m_speed = 0.0f;
    float m_yawRate = 0.0f;
    float m_steerIntegral = 0.0f;
    // The view: its heading's turn rate and the pitches it has shown.
    std::optional<float> m_lastViewHeading;
    float m_viewYawRate = 0.0f;
    float m_pitchLow = 90.0f, m_pitchHigh = -90.0f;
    // The aimed-at animal's drift across the crosshair, degrees per second.
    std::uint64_t m_aimedAt = 0;
    std::optional<float> m_lastOffX;
    float m_offXRate = 0.0f;
    bool m_pitchSeen = false;
    // Against land: how long the boat has not moved though driven, and the way out.
    float m_heldFor = 0.0f;
    float m_unstickFor = 0.0f;
    float m_unstickHeading = 0.0f;
};

}  // namespace bot
