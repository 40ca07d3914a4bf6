#include "bot/pilot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bot {

namespace {

// Steering: full lock at this many degrees off, less the turn already under way.
constexpr float kSteerFullDegrees = 20.0f;
constexpr float kSteerDampSeconds = 0.35f;
constexpr float kSteerIntegralWithin = 8.0f;
constexpr float kSteerIntegralPerDegreeSecond = 0.03f;
constexpr float kSteerIntegralMost = 0.8f;
// Look axes per degree off the crosshair, and their largest push in one frame.
constexpr float kLookPerDegree = 0.08f;
constexpr float kLookMost = 1.5f;
// The view counts as settled below this turn rate, degrees per second.
constexpr float kSettledRate = 6.0f;
// Seconds between two presses of the fire button at the least.
constexpr double kPressGap = 0.25;
// The view counts as pitching once its pitch has spread this far, degrees.
constexpr float kPitchSpread = 2.0f;
// Blends each frame's measured speeds into the running estimate.
constexpr float kSmoothing = 0.3f;
// Driven but not moving this long: stuck against land.
constexpr float kStuckSeconds = 1.2f;
constexpr float kUnstickSeconds = 2.5f;
// Choosing the target: an animal closes on something faster than this (units per second);
// seconds of harm for one that makes for what the bot cannot see; units per second of the
// boat's way; how much more urgent another must be to take the aim off the current one, or to
// take it off one under fire at all (seconds of harm); seconds a new target is kept.
constexpr float kClosingSpeed = 0.5f;
constexpr float kElsewhereSoon = 6.0f;
constexpr float kBoatWayPerSecond = 15.0f;
constexpr float kSwitchRatio = 0.7f;
constexpr float kAboutToHarm = 4.0f;
constexpr double kCommitSeconds = 2.0;
// An animal closer to the boat than kStrikeRange units is after the boat; one not fleeing a
// hit that is farther than kLeftRange, or whose course leads away from the boat to within the
// cosine kStraightAway, is not. Its bites on a boat whose bar is above kBoatHealthy count
// kBoatPatience times later.
constexpr float kStrikeRange = 7.0f;
constexpr float kLeftRange = 25.0f;
constexpr float kStraightAway = 0.97f;
constexpr float kBoatHealthy = 0.5f;
constexpr float kBoatPatience = 4.0f;
// Seconds a hit animal may flee before it turns back.
constexpr double kFleeSeconds = 8.0;

float headingTo(glm::vec3 from, glm::vec3 to) {
    const glm::vec3 d = to - from;
    return glm::degrees(std::atan2(d.x, d.z));
}

float flatDistance(glm::vec3 a, glm::vec3 b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

float viewHeading(const View& view) {
    const glm::vec3 f = view.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::atan2(f.x, f.z));
}

float viewPitch(const View& view) {
    const glm::vec3 f = view.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    return glm::degrees(std::asin(std::clamp(f.y, -1.0f, 1.0f)));
}

}  // namespace

void Pilot::reset() {
    const PilotOptions options = m_options;
    *this = Pilot(options);
}

void Pilot::track(const Sight& sight, float dt) {
    for (const SeenAnimal& a : sight.animals) {
        auto [it, fresh] = m_tracks.try_emplace(a.id, Track{a.position, glm::vec3(0.0f), a.health});
        if (!fresh) {
            Track& t = it->second;
            const glm::vec3 v = (a.position - t.position) / dt;
            t.velocity += (v - t.velocity) * kSmoothing;
            t.position = a.position;
            if (a.health < t.health) t.hitAt = sight.gameTime;
            t.health = a.health;
            // After the boat: close enough to bite. Not fleeing a hit yet well away from it, or
            // heading straight away, it may have been passing by on its way elsewhere (a beach),
            // and a runner passes closer than it swims at anything it bites.
            const glm::vec2 toBoat(sight.player->position.x - a.position.x, sight.player->position.z - a.position.z);
            const glm::vec2 course(t.velocity.x, t.velocity.z);
            const float distance = glm::length(toBoat), speed = glm::length(course);
            const float along = speed > 1.0f && distance > 1e-3f ? glm::dot(course, toBoat) / (speed * distance) : 0.0f;
            const bool fleeing = sight.gameTime - t.hitAt < kFleeSeconds;
            if (!fleeing && (distance > kLeftRange || along < -kStraightAway)) {
                t.struck = false;
            } else if (distance < kStrikeRange) {
                t.struck = true;
            }
        }
    }
    std::erase_if(m_tracks, [&](const auto& entry) { return !sight.animal(entry.first); });

    const Pose& pose = *sight.player;
    if (m_lastPose) {
        const glm::vec3 moved = pose.position - m_lastPose->position;
        const float heading = glm::radians(pose.heading);
        const float along = glm::dot(moved, glm::vec3(std::sin(heading), 0.0f, std::cos(heading))) / dt;
        m_speed += (along - m_speed) * kSmoothing;
        const float turned = wrapDegrees(pose.heading - m_lastPose->heading) / dt;
        m_yawRate += (turned - m_yawRate) * kSmoothing;
    }
    m_lastPose = pose;

    const View& view = *sight.view;
    const float heading = viewHeading(view);
    if (m_lastViewHeading) {
        const float turned = wrapDegrees(heading - *m_lastViewHeading) / dt;
        m_viewYawRate += (turned - m_viewYawRate) * kSmoothing;
    }
    m_lastViewHeading = heading;
    const float pitch = viewPitch(view);
    m_pitchLow = std::min(m_pitchLow, pitch);
    m_pitchHigh = std::max(m_pitchHigh, pitch);
    if (m_pitchHigh - m_pitchLow > kPitchSpread) m_pitchSeen = true;
}

// How soon an animal does harm that matters, in seconds. Against the yacht or a fish it is the
// time it needs to reach it. An animal that has struck at the boat is after the boat: the time
// to reach it again, stretched while the boat's bar is well filled, since a bite costs little
// and a landing or a lost yacht ends the match. Any other animal may be making for something
// the bot cannot tell (a beach), where one landing loses: it counts as soon, fleeing or not,
// for it comes back. The boat's own way to it counts a little.
float Pilot::urgency(const Sight& sight, const SeenAnimal& a) const {
    const auto found = m_tracks.find(a.id);
    const glm::vec3 velocity = found != m_tracks.end() ? found->second.velocity : glm::vec3(0.0f);
    const glm::vec3 boat = sight.player->position;
    const auto timeTo = [&](glm::vec3 goal) {
        const glm::vec2 toward(goal.x - a.position.x, goal.z - a.position.z);
        const float distance = glm::length(toward);
        const float closing = distance > 1e-3f ? glm::dot(glm::vec2(velocity.x, velocity.z), toward / distance) : 0.0f;
        return closing > kClosingSpeed ? std::optional<float>(distance / closing) : std::nullopt;
    };
    const float toBoat = flatDistance(a.position, boat);
    std::optional<float> soonest;
    for (const glm::vec3& g : sight.guarded)
        if (const auto t = timeTo(g)) soonest = std::min(soonest.value_or(*t), *t);
    if (found != m_tracks.end() && found->second.struck) {
        const float patience = boatHealth(sight) > kBoatHealthy ? kBoatPatience : 1.0f;
        const float again = timeTo(boat).value_or(toBoat / kClosingSpeed) * patience;
        soonest = std::min(soonest.value_or(again), again);
    }
    // A hurt animal is sooner out of the way: fewer shots finish it.
    return soonest.value_or(kElsewhereSoon) * (0.5f + 0.5f * a.health) + toBoat / kBoatWayPerSecond;
}

float Pilot::boatHealth(const Sight& sight) {
    for (const SeenBar& bar : sight.bars)
        if (bar.name.find("Boat") != std::string::npos) return bar.fill;
    return sight.bars.empty() ? 1.0f : sight.bars.front().fill;
}

// The most urgent animal. The one under fire stays the target while the shots reach it, even
// as it flees: a kill takes it out for good, and hits spread over several let them all come
// back. Only an animal about to do harm takes the aim off it.
const SeenAnimal* Pilot::chooseTarget(const Sight& sight, float reach) {
    const SeenAnimal* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const SeenAnimal& a : sight.animals) {
        if (a.health <= 0.0f) continue;
        const float score = urgency(sight, a);
        if (score < bestScore) {
            best = &a;
            bestScore = score;
        }
    }
    // A boat biter under fire gives way to a greater danger all the same, while the boat can
    // take its bites. A new target is kept a moment whatever comes, or the aim never settles.
    const SeenAnimal* current = sight.animal(m_target);
    if (current && current->health > 0.0f && best) {
        const auto track = m_tracks.find(current->id);
        const bool biter = track != m_tracks.end() && track->second.struck && boatHealth(sight) > kBoatHealthy;
        const bool underFire = flatDistance(current->position, sight.player->position) <= reach && !biter;
        const bool committed = m_lastTime - m_targetSince < kCommitSeconds;
        if (committed || (underFire ? bestScore > kAboutToHarm : urgency(sight, *current) * kSwitchRatio <= bestScore))
            best = current;
    }
    if (best && best->id != m_target) {
        m_leg = Leg::Approach;
        m_targetSince = m_lastTime;
    }
    m_target = best ? best->id : 0;
    return best;
}

// Proportional on the heading still to turn, less the turn under way, plus an integral that
// finds the push a slow boat needs to turn at all (its rudder bites less the slower it goes).
float Pilot::steerToward(float heading, float dt) {
    const float off = wrapDegrees(heading - m_lastPose->heading);
    // Only near the heading: a wide turn wound into it would swing the boat past.
    if (std::abs(off) > kSteerIntegralWithin) {
        m_steerIntegral *= 0.9f;
    } else {
        m_steerIntegral = std::clamp(m_steerIntegral + off * kSteerIntegralPerDegreeSecond * dt, -kSteerIntegralMost,
                                     kSteerIntegralMost);
    }
    return std::clamp((off - m_yawRate * kSteerDampSeconds) / kSteerFullDegrees + m_steerIntegral, -1.0f, 1.0f);
}

float Pilot::throttleFor(float speed) const { return std::clamp((speed - m_speed) * 0.5f, -1.0f, 1.0f); }

std::optional<float> Pilot::unstick(const Sight& sight, float wantedSpeed, float dt) {
    if (m_unstickFor > 0.0f) {
        m_unstickFor -= dt;
        return m_unstickHeading;
    }
    m_heldFor = wantedSpeed > 1.5f && m_speed < 0.4f ? m_heldFor + dt : 0.0f;
    if (m_heldFor < kStuckSeconds) return std::nullopt;
    // Turn across the shore, toward the side the target lies on.
    const SeenAnimal* target = sight.animal(m_target);
    const float toTarget = target ? wrapDegrees(headingTo(sight.player->position, target->position) - sight.player->heading) : 1.0f;
    m_unstickHeading = sight.player->heading + (toTarget >= 0.0f ? 100.0f : -100.0f);
    m_unstickFor = kUnstickSeconds;
    m_heldFor = 0.0f;
    return m_unstickHeading;
}

Controls Pilot::decide(const Sight& sight) {
    Controls controls;
    if (!sight.player || !sight.view) return controls;
    const float dt = m_lastTime < 0.0 ? 0.0f : static_cast<float>(sight.gameTime - m_lastTime);
    if (dt <= 0.0f) {
        // The first look, or a paused game: nothing to measure, nothing to do.
        if (m_lastTime < 0.0) {
            m_lastTime = sight.gameTime;
            m_lastPose = sight.player;
            m_lastViewHeading = viewHeading(*sight.view);
        }
        return controls;
    }
    m_lastTime = sight.gameTime;
    track(sight, dt);

    const Band band = m_pitchSeen ? Band{m_options.aimedNear, m_options.aimedFar, std::min(15.0f, m_options.aimedFar)}
                                  : Band{m_options.levelNear, m_options.levelFar,
                                         (m_options.levelNear + m_options.levelFar) * 0.5f};
    const SeenAnimal* target = chooseTarget(sight, band.farthest);
    if (!target) {
        controls.throttle = throttleFor(0.0f);
        return controls;
    }
    const float distance = flatDistance(sight.player->position, target->position);
    // Where to aim: ahead of a moving animal by the shot's flight, unless the crosshair's own
    // aim leads it (a view that pitches carries the game's aim with it).
    const glm::vec3 lead = m_pitchSeen ? target->position
                                       : target->position + m_tracks[target->id].velocity * (distance / m_options.shotSpeed);
    drive(sight, band, distance, lead, dt, controls);
    aim(sight, band, *target, distance, lead, dt, controls);
    return controls;
}

void Pilot::drive(const Sight& sight, const Band& band, float distance, glm::vec3 lead, float dt, Controls& controls) {
    switch (m_leg) {
        case Leg::Approach:
            if (distance < band.farthest - 1.0f) m_leg = distance < band.nearest ? Leg::Retreat : Leg::Engage;
            break;
        case Leg::Engage:
            if (distance > band.farthest + 2.0f) m_leg = Leg::Approach;
            else if (distance < band.nearest) m_leg = Leg::Retreat;
            break;
        case Leg::Retreat:
            // Shots that drop with distance: out past the band, so that it closes in again
            // while the boat turns round. Shots that follow the crosshair: a little way out.
            if (distance > (m_pitchSeen ? band.nearest + 6.0f : band.farthest + 2.0f)) m_leg = Leg::Engage;
            break;
    }

    const Pose& boat = *sight.player;
    const float bearing = headingTo(boat.position, lead);
    const float off = wrapDegrees(bearing - boat.heading);
    float heading = bearing;
    float speed = 0.0f;
    switch (m_leg) {
        case Leg::Approach:
            speed = std::clamp((distance - band.middle) * 0.6f, 2.0f, m_options.topSpeed);
            break;
        case Leg::Engage:
            // A little way on: a boat at a standstill hardly turns.
            speed = 0.3f + 3.2f * std::clamp(std::abs(off) / 60.0f, 0.0f, 1.0f);
            break;
        case Leg::Retreat:
            heading = bearing + 180.0f;
            speed = m_options.topSpeed;
            break;
    }
    if (const auto away = unstick(sight, speed, dt)) {
        heading = *away;
        speed = 3.0f;
    }
    controls.steer = steerToward(heading, dt);
    controls.throttle = throttleFor(speed);
}

void Pilot::aim(const Sight& sight, const Band& band, const SeenAnimal& target, float distance, glm::vec3 lead,
                float dt, Controls& controls) {
    const auto onScreen = sight.view->project(lead);
    if (!onScreen) {
        // Behind the view: turn it round the short way.
        const float behind = wrapDegrees(headingTo(sight.view->eye, lead) - viewHeading(*sight.view));
        controls.lookX = behind >= 0.0f ? kLookMost : -kLookMost;
        m_lastOffX.reset();
        return;
    }
    const float focal = sight.view->focalPixels();
    const float offX = glm::degrees(std::atan((onScreen->x - sight.crosshair.x) / focal));
    const float offY = glm::degrees(std::atan((sight.crosshair.y - onScreen->y) / focal));
    controls.lookX = std::clamp(offX * kLookPerDegree, -kLookMost, kLookMost);
    controls.lookY = std::clamp(offY * kLookPerDegree, -kLookMost, kLookMost);

    // Settled: the animal holds still under the crosshair. Shots straight off the bow also
    // want the boat and the view to have stopped turning.
    const bool sameTarget = m_aimedAt == target.id;
    const float offRate = sameTarget && m_lastOffX ? (offX - *m_lastOffX) / dt : 0.0f;
    m_offXRate = sameTarget ? m_offXRate + (offRate - m_offXRate) * kSmoothing : kSettledRate * 2.0f;
    m_aimedAt = target.id;
    m_lastOffX = offX;
    const bool settled = std::abs(m_offXRate) < kSettledRate &&
                         (m_pitchSeen || (std::abs(m_viewYawRate) < kSettledRate && std::abs(m_yawRate) < kSettledRate));

    // On target: within half the animal's width as seen from here, and never less than half a
    // degree; up and down too once the view pitches.
    const float tolerance = std::max(0.5f, glm::degrees(std::atan(0.6f / std::max(distance, 1.0f))));
    const bool onTarget = std::abs(offX) < tolerance && (!m_pitchSeen || std::abs(offY) < tolerance * 1.5f);
    const bool inRange = distance >= band.nearest && distance <= band.farthest;
    // Ready: the HUD's reload bar is away, or without one the weapon's pace has passed. Never
    // two presses within one draw of the bow.
    const double since = sight.gameTime - m_lastPress;
    const bool ready = sight.reloading ? !*sight.reloading && since >= kPressGap : since >= m_options.fireInterval;
    if (ready && settled && inRange && onTarget && m_leg != Leg::Retreat) {
        controls.fire = true;
        m_lastPress = sight.gameTime;
    }
}

}  // namespace bot
