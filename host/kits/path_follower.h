#pragma once
// Moves its object along a waypoint path at a speed, facing along the way.

#include <vector>

#include <glm/glm.hpp>

#include "host/kits/waypoint_path.h"
#include "host/reflect/type_info.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"

namespace host {

class PathFollower : public Component {
public:
    Handle<WaypointPath> path;
    /// World units per second.
    float speed = 5.0f;
    /// Starting on a path travels from where the object is onto the path instead of
    /// jumping to its first waypoint.
    bool moveToPathFirst = false;
    /// Turn the object to face along the path.
    bool orientToPath = true;
    /// Start along `path` on the first frame.
    bool startOnFirstFrame = true;

    /// Stops the current movement, takes the new path and starts along it.
    void setPath(Handle<WaypointPath> newPath);
    /// Stops, lets go of `path` and travels from where the object is through `points`
    /// (world space) to the last one, where it stops: a route made up on the spot.
    void travel(const std::vector<glm::vec3>& points);
    /// Sets the speed; the movement under way continues at the new speed from where it is.
    void changeSpeed(float newSpeed);
    void stop();
    [[nodiscard]] bool isMoving() const { return m_moving; }
    /// Distance travelled along the current route.
    [[nodiscard]] float distanceTravelled() const { return m_travelled; }

    void onFirstFrame() override;
    void onAnimate() override;

    static void describe(TypeBuilder<PathFollower>& t);

private:
    void start();
    void beginRoute(const std::vector<glm::vec3>& points, bool loop, bool fromHere);
    [[nodiscard]] glm::vec3 pointAt(float distance, glm::vec3* direction) const;

    std::vector<glm::vec3> m_route;  // world points captured when the movement started
    std::vector<float> m_lengths;    // cumulative length at each route point
    bool m_loop = false;
    std::size_t m_loopStart = 0;     // where a loop starts again (after an approach leg)
    bool m_moving = false;
    float m_travelled = 0.0f;
};

}  // namespace host
