#pragma once
// The sea: a square of animated water centred on its object, with waves moved in the
// vertex shader and a fresnel tint toward the sky at grazing angles.

#include <glm/glm.hpp>

#include "host/reflect/type_info.h"
#include "host/scene/component.h"

namespace host {

class WaterSurface : public Component {
public:
    /// Side length of the square, metres.
    float size = 400.0f;
    /// Colour looked straight down into; alpha below 1 lets the sea floor through.
    glm::vec4 color{0.05f, 0.35f, 0.5f, 1.0f};
    /// Crest height above the rest level, metres.
    float waveHeight = 0.25f;
    /// Metres between crests of the longest wave.
    float waveLength = 12.0f;

    static void describe(TypeBuilder<WaterSurface>& t) {
        t.field("size", &WaterSurface::size);
        t.field("color", &WaterSurface::color);
        t.field("waveHeight", &WaterSurface::waveHeight);
        t.field("waveLength", &WaterSurface::waveLength);
    }
};

}  // namespace host
