#pragma once
// A path of waypoints: the child objects of its object, in order, open or looped, with
// optional smoothing through the points.

#include <vector>

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class WaypointPath : public Component {
public:
    bool loop = false;
    /// Curves through the waypoints (Catmull-Rom) instead of straight legs.
    bool smooth = false;
    /// Samples per leg when smoothing.
    int samplesPerLeg = 8;

    /// The waypoints' world positions, in child order.
    [[nodiscard]] std::vector<glm::vec3> waypoints() const;
    /// The path as a polyline in world space (smoothed when asked), closed if looping.
    [[nodiscard]] std::vector<glm::vec3> polyline() const;

    static void describe(TypeBuilder<WaypointPath>& t);
};

}  // namespace host
