/*
 * Turns the child objects of a path's object into a list of world-space points. waypoints() reads
 * the child positions afresh on each call; polyline() either joins them straight or samples a
 * curve through them. Nothing is cached, so a caller that keeps the result does not see waypoints
 * that move later.
 */
#include "host/kits/waypoint_path.h"

#include <algorithm>

#include "host/scene/scene_object.h"

namespace host {

std::vector<glm::vec3> WaypointPath::waypoints() const {
    std::vector<glm::vec3> points;
    for (const auto& child : object().children()) points.push_back(child->transform().position());
    return points;
}

namespace {
// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the curve between them.
glm::vec3 catmullRom(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}
}  // namespace

std::vector<glm::vec3> WaypointPath::polyline() const {
    std::vector<glm::vec3> points = waypoints();
    const std::size_t n = points.size();
    if (n < 2 || !smooth) {
        if (loop && n > 1) points.push_back(points.front());
        return points;
    }
    // Neighbours past the ends wrap on a loop and repeat the end point otherwise: with four
    // points, at(-1) is point 3 looped, point 0 open. Adding n before the second % is needed
    // because a negative index leaves a negative remainder.
    const auto at = [&](long i) {
        if (loop) return points[static_cast<std::size_t>((i % long(n) + long(n)) % long(n))];
        return points[static_cast<std::size_t>(std::clamp(i, 0L, long(n) - 1))];
    };
    const long legs = loop ? long(n) : long(n) - 1;
    const int samples = std::max(1, samplesPerLeg);
    std::vector<glm::vec3> out;
    for (long leg = 0; leg < legs; ++leg)
        for (int s = 0; s < samples; ++s)
            out.push_back(catmullRom(at(leg - 1), at(leg), at(leg + 1), at(leg + 2), float(s) / float(samples)));
    // Legs stop short of t = 1, so the end is added once: three open points at 8 samples give 2 *
    // 8 + 1 = 17.
    out.push_back(loop ? points.front() : points.back());
    return out;
}

void WaypointPath::describe(TypeBuilder<WaypointPath>& t) {
    t.field("loop", &WaypointPath::loop);
    t.field("smooth", &WaypointPath::smooth);
    t.field("samplesPerLeg", &WaypointPath::samplesPerLeg);
}

}  // namespace host
