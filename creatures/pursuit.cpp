/*
 * Drives a path follower through four phases by handing it short routes and watching how far it
 * gets. onFirstFrame must find the follower, otherwise onFrame does nothing. onFrame first
 * compares the follower's path with m_expected to notice a flight begun from outside, and then
 * lets the current phase choose between pursue, aim and strike. Routes built here stay at the
 * animal's own height, and distances ignore height.
 */
#include "creatures/pursuit.h"

#include <cmath>
#include <limits>
#include <vector>

#include "host/app/runtime.h"
#include "host/physics/collider.h"
#include "host/reflect/type_info.h"

namespace game {

namespace {

// The root itself counts as within, and a null start gives false.
bool isWithin(const host::SceneObject* o, const host::SceneObject& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// Turning (0, 0, 1) by 90 degrees gives (1, 0, 0); the height is kept.
glm::vec3 turnedAboutUp(glm::vec3 v, float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

}  // namespace

void Pursuit::describe(host::TypeBuilder<Pursuit>& t) {
    t.field("target", &Pursuit::target);
    t.field("targetGroup", &Pursuit::targetGroup);
    t.field("pursuitRange", &Pursuit::pursuitRange);
    t.field("standOff", &Pursuit::standOff);
    t.field("circleRadius", &Pursuit::circleRadius);
    t.field("circleAngle", &Pursuit::circleAngle);
    t.field("reaimTime", &Pursuit::reaimTime);
    t.field("escapeTime", &Pursuit::escapeTime);
    t.field("randomSeed", &Pursuit::randomSeed);
}

host::SceneObject* Pursuit::currentTarget() const {
    if (const host::SceneObject* group = targetGroup.get()) {
        host::SceneObject* nearest = nullptr;
        float best = std::numeric_limits<float>::max();
        for (const auto& member : group->children()) {
            if (!member->activeInHierarchy()) continue;
            const float d = distanceTo(*member);
            if (d < best) {
                best = d;
                nearest = member.get();
            }
        }
        // A group whose children are all inactive counts as empty, and target takes over.
        if (nearest) return nearest;
    }
    return target.get();
}

void Pursuit::onFirstFrame() {
    m_random.seed(randomSeed);
    m_follower = object().getComponent<host::PathFollower>();
    host::PathFollower* follower = m_follower.get();
    if (!follower) return;
    m_expected = follower->path;
    m_phase = Phase::approach;
    // Without a designed approach it goes for the target at once.
    if (!follower->path)
        if (const host::SceneObject* goal = currentTarget()) pursue(*goal);
}

void Pursuit::onFrame() {
    host::PathFollower* follower = m_follower.get();
    if (!follower) return;
    const float dt = runtime().clock().deltaTime();

    // aim and strike clear m_expected, so after them a path set on the follower differs and starts
    // a flight. flee then adopts that path, so one switch is noticed once.
    if (follower->path.get() != m_expected.get()) {
        flee();
    } else if (m_phase == Phase::flee && follower->distanceTravelled() < m_lastTravelled) {
        m_fleeing = 0.0f;  // hit again on the same path: the flight starts over
    }
    // Stored after the comparison above, which needs last frame's value to see the distance drop
    // back.
    m_lastTravelled = follower->distanceTravelled();

    const host::SceneObject* goal = currentTarget();
    if (!goal) return;  // nothing left to go for: it finishes what it is doing
    switch (m_phase) {
        case Phase::approach:
            // A follower that has stopped also ends the approach, however far off the target is.
            if (!follower->isMoving() || distanceTo(*goal) <= pursuitRange) pursue(*goal);
            break;
        case Phase::pursue:
            m_sinceAim += dt;
            // Tested before the re-aim, so an animal already at the stand-off distance turns away
            // instead of being sent on toward the centre.
            if (distanceTo(*goal) <= standOff) {
                strike(*goal);
            } else if (m_sinceAim >= reaimTime || !follower->isMoving()) {
                aim(*goal);
            }
            break;
        case Phase::swing:
            // Nearness is not tested here: a swing can start within standOff, and testing it would
            // strike again on the next frame.
            if (!follower->isMoving()) pursue(*goal);
            break;
        case Phase::flee:
            m_fleeing += dt;
            if (!follower->isMoving() || m_fleeing >= escapeTime) pursue(*goal);
            break;
    }
}

// A touch of what it goes for is a strike; touches during a swing or a flight are not.
void Pursuit::onTriggerBegin(host::Collider& other) {
    if (m_phase != Phase::approach && m_phase != Phase::pursue) return;
    if (!isTargetPart(other.object())) return;
    if (const host::SceneObject* goal = currentTarget()) strike(*goal);
}

bool Pursuit::isTargetPart(const host::SceneObject& touched) const {
    // Any member of the group counts, not just the nearest, and so does target even while the
    // group supplies the goal.
    if (const host::SceneObject* group = targetGroup.get(); group && isWithin(&touched, *group)) return true;
    const host::SceneObject* aimed = target.get();
    return aimed && isWithin(&touched, *aimed);
}

void Pursuit::pursue(const host::SceneObject& goal) {
    m_phase = Phase::pursue;
    aim(goal);
}

void Pursuit::aim(const host::SceneObject& goal) {
    m_sinceAim = 0.0f;
    if (host::PathFollower* follower = m_follower.get()) follower->travel({level(goal.transform().position())});
    m_expected = {};
}

// Out on one side and around, a little wider or narrower each time, so that a pack spreads.
void Pursuit::strike(const host::SceneObject& goal) {
    ++m_strikes;
    m_phase = Phase::swing;
    const glm::vec3 centre = level(goal.transform().position());
    glm::vec3 from = object().transform().position() - centre;
    from.y = 0.0f;
    // Directly over the target there is no outward direction, so the animal's backward one serves,
    // or +z if that is vertical too.
    if (glm::length(from) < 1e-3f) from = -object().transform().forward();
    from.y = 0.0f;
    from = glm::length(from) < 1e-3f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::normalize(from);

    const auto unit = [this] { return static_cast<float>(m_random() % 1001u) / 1000.0f; };
    const float side = (m_random() & 1u) ? 1.0f : -1.0f;
    // unit() runs from 0 to 1, so a circleRadius of 8 gives between 6.8 and 9.2.
    const float radius = circleRadius * (0.85f + 0.3f * unit());
    constexpr int kLegs = 3;
    std::vector<glm::vec3> arc;
    for (int k = 1; k <= kLegs; ++k) {
        // With circleAngle 90 the three points lie 30, 60 and 90 degrees round from the animal's
        // present bearing, on the side drawn above.
        const float angle = glm::radians(side * circleAngle * static_cast<float>(k) / kLegs);
        arc.push_back(centre + turnedAboutUp(from, angle) * radius);
    }
    if (host::PathFollower* follower = m_follower.get()) follower->travel(arc);
    m_expected = {};
}

void Pursuit::flee() {
    m_phase = Phase::flee;
    m_fleeing = 0.0f;
    if (const host::PathFollower* follower = m_follower.get()) m_expected = follower->path;
}

glm::vec3 Pursuit::level(glm::vec3 point) const {
    point.y = object().transform().position().y;
    return point;
}

float Pursuit::distanceTo(const host::SceneObject& goal) const {
    glm::vec3 offset = goal.transform().position() - object().transform().position();
    offset.y = 0.0f;
    return glm::length(offset);
}

}  // namespace game
