#pragma once
// Lays out the HUD's on-screen controls by the player's settings: every listed control (and
// what it holds) grows or shrinks about the screen corner it is anchored to, and with the
// fire buttons on the left the controls swap sides, mirrored left to right. The scene data
// holds the layout at 100% with the fire buttons on the right.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "host/input/virtual_stick.h"
#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class TouchControlsLayout : public host::Component {
public:
    /// The controls and what belongs beside them (the ammunition above the fire button).
    std::vector<host::Handle<host::RectTransform>> controls;

    /// Lays them out again whenever the settings change, while the HUD shows.
    void onFrame() override;

    static void describe(host::TypeBuilder<TouchControlsLayout>& t);

private:
    struct Placed {
        host::Handle<host::RectTransform> rect;
        glm::vec2 anchorMin, anchorMax, pivot, offset, size;
        bool control;  // a listed control swaps sides; the parts inside it only scale
    };
    struct Lettered {
        host::Handle<host::Text> text;
        float fontSize;
    };
    struct Stick {
        host::Handle<host::VirtualStick> stick;
        float radius;
    };

    /// The layout as the scene data wrote it, read once before the first change.
    void remember();
    void layOut(float scale, bool mirrored);

    std::vector<Placed> m_placed;
    std::vector<Lettered> m_lettered;
    std::vector<Stick> m_sticks;
    bool m_remembered = false;
    std::uint64_t m_laidOutAt = 0;
};

}  // namespace game
