#include "bot/foot_pilot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <system_error>

namespace bot {

namespace {

// Look axes per degree off target, and their largest push in one frame.
constexpr float kLookPerDegree = 0.15f;
constexpr float kLookMost = 4.0f;
// Height above an animal's origin to aim at: the middle of its body.
constexpr float kBodyHeight = 0.45f;
// The eye looks this far down while walking to an arrow.
constexpr float kWalkingPitch = -15.0f;
// Walk only when the arrow lies within this many degrees of the heading.
constexpr float kWalkWithin = 25.0f;

// Seconds of stepping back at a time.
constexpr float kLongestBackOff = 1.0f;
// The HUD's quiver count reads "ARROWS n".
constexpr std::string_view kQuiverWord = "ARROWS ";

float flatDistance(glm::vec3 a, glm::vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
float headingTo(glm::vec3 d) { return glm::degrees(std::atan2(d.x, d.z)); }
float pitchTo(glm::vec3 d) { return glm::degrees(std::atan2(d.y, std::hypot(d.x, d.z))); }

// The arrows the HUD says are left; empty when it says nothing of them.
std::optional<int> arrowsLeft(const Sight& sight) {
    for (const SeenText& t : sight.texts) {
        if (t.text.rfind(kQuiverWord, 0) != 0) continue;
        int count = 0;
        const char* digits = t.text.c_str() + kQuiverWord.size();
        const auto [end, error] = std::from_chars(digits, t.text.c_str() + t.text.size(), count);
        if (error == std::errc() && end != digits) return count;
    }
    return std::nullopt;
}

}  // namespace

void FootPilot::reset() {
    m_arrows.clear();
    m_animals.clear();
    m_fetching.reset();
    m_lastTime = -1.0;
    m_lastPress = -1e9;
    m_pickedUp = 0;
    m_backingFor = 0.0f;
}

bool FootPilot::lookAt(const View& view, glm::vec3 point, float toleranceDegrees, Controls& controls) const {
    const glm::vec3 forward = view.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 to = point - view.eye;
    const float yawOff = wrapDegrees(headingTo(to) - headingTo(forward));
    const float pitchOff = pitchTo(to) - pitchTo(forward);
    controls.lookX = std::clamp(yawOff * kLookPerDegree, -kLookMost, kLookMost);
    controls.lookY = std::clamp(pitchOff * kLookPerDegree, -kLookMost, kLookMost);
    return std::abs(yawOff) < toleranceDegrees && std::abs(pitchOff) < toleranceDegrees;
}

Controls FootPilot::decide(const Sight& sight) {
    Controls controls;
    if (!sight.player || !sight.view) return controls;
    const float dt = m_lastTime < 0.0 ? 0.0f : static_cast<float>(sight.gameTime - m_lastTime);
    m_lastTime = sight.gameTime;
    const glm::vec3 me = sight.player->position;

    // Arrows that lie still where they lay last frame can be picked up; flying ones cannot.
    const SeenAnimal* arrow = nullptr;
    float arrowDistance = 0.0f;
    std::map<std::uint64_t, glm::vec3> arrows;
    for (const SeenAnimal& a : sight.arrows) {
        arrows[a.id] = a.position;
        const auto before = m_arrows.find(a.id);
        if (before == m_arrows.end() || glm::distance(before->second, a.position) > 0.01f) continue;
        const float d = flatDistance(a.position, me);
        if (!arrow || d < arrowDistance) arrow = &a, arrowDistance = d;
    }
    if (m_fetching && arrows.count(*m_fetching) == 0) {
        ++m_pickedUp;  // the arrow it stood on is gone: collected
        m_fetching.reset();
    }
    m_arrows = std::move(arrows);

    const SeenAnimal* animal = nullptr;
    float animalDistance = 0.0f;
    for (const SeenAnimal& a : sight.animals) {
        if (a.health <= 0.0f) continue;
        const float d = flatDistance(a.position, me);
        if (!animal || d < animalDistance) animal = &a, animalDistance = d;
    }

    // With the quiver empty any arrow in sight is worth the walk, whatever comes.
    const std::optional<int> quiver = arrowsLeft(sight);
    const bool empty = quiver && *quiver <= 0;
    const bool safe = !animal || animalDistance > m_options.safeDistance;
    if (arrow && ((arrowDistance < m_options.fetchRange && safe) || empty)) {
        const glm::vec3 forward = sight.view->rotation * glm::vec3(0.0f, 0.0f, 1.0f);
        glm::vec3 ahead = arrow->position - sight.view->eye;
        // Keep the eye a little down and turn toward the arrow; walk once it lies ahead.
        const float wantedPitch = kWalkingPitch;
        const float yawOff = wrapDegrees(headingTo(ahead) - headingTo(forward));
        controls.lookX = std::clamp(yawOff * kLookPerDegree, -kLookMost, kLookMost);
        controls.lookY = std::clamp((wantedPitch - pitchTo(forward)) * kLookPerDegree, -kLookMost, kLookMost);
        const bool there = arrowDistance <= m_options.pickUpReach;
        controls.throttle = there || std::abs(yawOff) > kWalkWithin ? 0.0f : std::clamp(arrowDistance, 0.3f, 1.0f);
        controls.pickUp = there;
        if (there) m_fetching = arrow->id;
        m_animals.clear();
        return controls;
    }
    m_fetching.reset();
    if (!animal) return controls;

    // Lead the animal by its movement over the arrow's flight.
    glm::vec3 velocity(0.0f);
    if (const auto before = m_animals.find(animal->id); before != m_animals.end() && dt > 0.0f)
        velocity = (animal->position - before->second) / dt;
    m_animals.clear();
    m_animals[animal->id] = animal->position;
    velocity.y = 0.0f;
    const float flight = glm::distance(animal->position, sight.view->eye) / m_options.shotSpeed;
    const glm::vec3 aim = animal->position + glm::vec3(0.0f, kBodyHeight, 0.0f) + velocity * flight;

    const bool onTarget = lookAt(*sight.view, aim, animalDistance < 10.0f ? 2.5f : 1.2f, controls);
    // A step or two back from one that comes too close, never a long retreat off the land.
    m_backingFor = animalDistance < m_options.backOff ? m_backingFor + dt : 0.0f;
    if (m_backingFor > 0.0f && m_backingFor < kLongestBackOff) controls.throttle = -1.0f;
    if (onTarget && animalDistance < m_options.shootRange && sight.gameTime - m_lastPress >= m_options.fireInterval) {
        controls.fire = true;
        m_lastPress = sight.gameTime;
    }
    return controls;
}

}  // namespace bot
