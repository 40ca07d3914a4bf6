#pragma once
// The bot on foot: it looks through the player's eyes. While no animal is close it walks to a
// spent arrow lying near and picks it up; otherwise it turns the view onto the nearest animal,
// leads it for the arrow's flight, fires once it sits on the crosshair, and steps back from
// one that comes too close.

#include <cstdint>
#include <map>
#include <optional>

#include <glm/glm.hpp>

#include "bot/pilot.h"
#include "bot/sight.h"

namespace bot {

struct FootOptions {
    /// Units from the player within which a lying arrow is worth the walk.
    float fetchRange = 15.0f;
    /// An animal nearer than this (units) is dealt with before any arrow.
    float safeDistance = 16.0f;
    /// Units within which the pick-up button collects.
    float pickUpReach = 0.9f;
    /// Units within which the bot shoots, and nearer than which it steps back.
    float shootRange = 38.0f;
    float backOff = 3.5f;
    /// Seconds between presses of the fire button (the bow's draw and reload).
    float fireInterval = 0.7f;
    /// Units per second of an arrow, to lead a moving animal.
    float shotSpeed = 40.0f;
};

class FootPilot {
public:
    explicit FootPilot(FootOptions options = {}) : m_options(options) {}

    /// This frame's controls; call once a frame with what the frame shows.
    [[nodiscard]] Controls decide(const Sight& sight);
    /// Arrows it has picked up this match.
    [[nodiscard]] int pickedUp() const { return m_pickedUp; }
    void reset();

private:
    /// The look axes that bring the view's middle onto `point`; true once it sits there.
    bool lookAt(const View& view, glm::vec3 point, float toleranceDegrees, Controls& controls) const;

    FootOptions m_options;
    std::map<std::uint64_t, glm::vec3> m_arrows;   // each arrow where it lay last frame
    std::map<std::uint64_t, glm::vec3> m_animals;  // each animal where it was last frame
    std::optional<std::uint64_t> m_fetching;
    double m_lastTime = -1.0;
    double m_lastPress = -1e9;
    int m_pickedUp = 0;
    float m_backingFor = 0.0f;
};

}  // namespace bot
