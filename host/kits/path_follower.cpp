/*
 * Moves the object along a polyline by distance covered. start, setPath and travel build the route
 * through beginRoute, which stores the points and the running length up to each; onAnimate adds to
 * m_travelled, and pointAt turns that distance into a position and a heading. m_route and
 * m_lengths are rebuilt together and must keep the same size. stop keeps the route, but start
 * begins again from its beginning.
 */
#include "host/kits/path_follower.h"

#include <cmath>

#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"

namespace host {

void PathFollower::onFirstFrame() {
    if (startOnFirstFrame && path) start();
}

void PathFollower::setPath(Handle<WaypointPath> newPath) {
    stop();
    path = newPath;
    start();
}

// m_travelled is a distance, so a new speed takes effect from the next onAnimate without a jump.
void PathFollower::changeSpeed(float newSpeed) { speed = newSpeed; }

void PathFollower::stop() { m_moving = false; }

void PathFollower::travel(const std::vector<glm::vec3>& points) {
    stop();
    path = {};
    beginRoute(points, false, true);
}

void PathFollower::start() {
    const WaypointPath* p = path.get();
    beginRoute(p ? p->polyline() : std::vector<glm::vec3>{}, p && p->loop, moveToPathFirst);
}

void PathFollower::beginRoute(const std::vector<glm::vec3>& points, bool loop, bool fromHere) {
    m_route.clear();
    m_lengths.clear();
    m_travelled = 0.0f;
    // m_moving may still be set from an earlier route here; the empty route is what makes
    // onAnimate do nothing.
    if (points.empty()) return;
    m_loop = loop;
    m_loopStart = 0;
    if (fromHere) {
        m_route.push_back(object().transform().position());
        // The way from the object's own place is travelled once: a loop goes back to index 1, the
        // first waypoint.
        m_loopStart = 1;
    }
    m_route.insert(m_route.end(), points.begin(), points.end());
    float total = 0.0f;
    for (std::size_t i = 0; i < m_route.size(); ++i) {
        if (i > 0) total += glm::distance(m_route[i - 1], m_route[i]);
        // Points at x 0, 3 and 7 give lengths 0, 3 and 7.
        m_lengths.push_back(total);
    }
    m_moving = true;
    if (!fromHere) object().transform().setPosition(m_route.front());
}

glm::vec3 PathFollower::pointAt(float distance, glm::vec3* direction) const {
    for (std::size_t i = 1; i < m_route.size(); ++i) {
        // The last leg is taken whatever the distance. With lengths 0, 3 and 7, distance 5 skips
        // the first leg and lies halfway along the second.
        if (distance > m_lengths[i] && i + 1 < m_route.size()) continue;
        const float leg = m_lengths[i] - m_lengths[i - 1];
        // Two equal points make a leg of length 0, which counts as finished instead of being
        // divided by.
        const float t = leg > 0.0f ? std::clamp((distance - m_lengths[i - 1]) / leg, 0.0f, 1.0f) : 1.0f;
        *direction = m_route[i] - m_route[i - 1];
        return m_route[i - 1] + (m_route[i] - m_route[i - 1]) * t;
    }
    *direction = glm::vec3(0.0f);
    return m_route.empty() ? object().transform().position() : m_route.back();
}

void PathFollower::onAnimate() {
    if (!m_moving || m_route.empty()) return;
    m_travelled += speed * services().clock().deltaTime();
    const float total = m_lengths.back();
    if (m_travelled >= total) {
        const float loopLength = total - m_lengths[m_loopStart];
        if (m_loop && loopLength > 0.0f) {
            // The remainder keeps the overshoot, even after several rounds in one step. With total
            // 10 and the loop starting at 2, a distance of 11 becomes 2 + 1 = 3.
            m_travelled = m_lengths[m_loopStart] + std::fmod(m_travelled - m_lengths[m_loopStart], loopLength);
        } else {
            m_travelled = total;
            m_moving = false;  // an open path ends at its last waypoint
        }
    }
    glm::vec3 direction;
    Transform& transform = object().transform();
    transform.setPosition(pointAt(m_travelled, &direction));
    // Face along the way; a vertical leg keeps the last heading.
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // A zero direction fails this test too, so normalize does not get a zero vector.
    if (orientToPath && glm::length(glm::cross(direction, up)) > 1e-4f)
        transform.setRotation(glm::quatLookAt(-glm::normalize(direction), up));
}

void PathFollower::describe(TypeBuilder<PathFollower>& t) {
    t.field("path", &PathFollower::path);
    t.field("speed", &PathFollower::speed);
    t.field("moveToPathFirst", &PathFollower::moveToPathFirst);
    t.field("orientToPath", &PathFollower::orientToPath);
    t.field("startOnFirstFrame", &PathFollower::startOnFirstFrame);
}

}  // namespace host
