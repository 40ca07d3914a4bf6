/*
 * Records the listed controls' rectangles, font sizes and stick radii before the first change,
 * then computes every layout from that record and not from the current values. Repeated changes
 * therefore don't add up: 120% after 80% gives 1.2 times the scene's size, not 0.96.
 */
#include "flow/touch_controls_layout.h"

#include <set>

#include "host/app/runtime.h"
#include "host/prefs/player_options.h"
#include "host/reflect/type_info.h"

namespace game {

void TouchControlsLayout::describe(host::TypeBuilder<TouchControlsLayout>& t) {
    t.field("controls", &TouchControlsLayout::controls);
}

void TouchControlsLayout::onFrame() {
    const host::PlayerOptionsKeeper& options = runtime().playerOptions();
    // m_laidOutAt starts at 0, so the scene's own layout stands until the revision is something
    // else.
    if (options.revision() == m_laidOutAt) return;
    m_laidOutAt = options.revision();
    // Must come before layOut(), which overwrites the very values that remember() reads.
    if (!m_remembered) remember();
    const host::PlayerOptions& v = options.values();
    layOut(static_cast<float>(v.controlSize) / 100.0f, v.controlsOnLeft);
}

void TouchControlsLayout::remember() {
    m_remembered = true;
    // A control listed twice, or inside another listed one, is still scaled only once.
    std::set<const host::SceneObject*> seen;
    for (const auto& handle : controls) {
        host::RectTransform* top = handle.get();
        if (!top) continue;
        top->object().forEachInTree([&](host::SceneObject& o) {
            // The first visit decides the role: a control nested in one listed earlier is recorded
            // as a part of it and doesn't swap sides by itself.
            if (!seen.insert(&o).second) return;
            if (auto* r = o.getComponent<host::RectTransform>())
                m_placed.push_back({r, r->anchorMin, r->anchorMax, r->pivot, r->offset, r->size, r == top});
            for (auto* text : o.getComponents<host::Text>()) m_lettered.push_back({text, text->fontSize});
            if (auto* stick = o.getComponent<host::VirtualStick>()) m_sticks.push_back({stick, stick->radius});
        });
    }
}

void TouchControlsLayout::layOut(float scale, bool mirrored) {
    for (const Placed& p : m_placed) {
        host::RectTransform* r = p.rect.get();
        if (!r) continue;
        // Offsets scale with sizes, so a group of controls keeps its gaps as it grows.
        r->offset = p.offset * scale;
        r->size = p.size * scale;
        r->anchorMin = p.anchorMin;
        r->anchorMax = p.anchorMax;
        r->pivot = p.pivot;
        // Anchors from 0.8 to 1.0 become 0.0 to 0.2: each new edge comes from the opposite old
        // one, so the minimum stays the smaller. A pivot of 1 becomes 0 and an offset of -40
        // becomes 40.
        if (!p.control || !mirrored) continue;
        r->anchorMin.x = 1.0f - p.anchorMax.x;
        r->anchorMax.x = 1.0f - p.anchorMin.x;
        r->pivot.x = 1.0f - p.pivot.x;
        r->offset.x = -r->offset.x;
    }
    for (const Lettered& l : m_lettered)
        if (host::Text* text = l.text.get()) text->fontSize = l.fontSize * scale;
    // A bigger stick takes a longer drag to push all the way.
    for (const Stick& s : m_sticks)
        if (host::VirtualStick* stick = s.stick.get()) stick->radius = s.radius * scale;
}

}  // namespace game
