/*
 * Hit-tests the widget tree once a frame and runs hover, press, hold and release in that order, so
 * a press and release reported in one frame still make a click. What a press grabs stays in
 * handles until release or disabling, and drags go to that grab rather than to the widget now
 * under the pointer. Registration with the input spans onEnabled to onDisabled.
 */
#include "host/ui/pointer_router.h"

#include <algorithm>

#include "host/input/input.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/ui/fade_group.h"
#include "host/ui/gui.h"
#include "host/ui/rect_transform.h"

namespace host {

namespace {

// A disabled component does not count, so its object lets the pointer through to the widget
// beneath. An enabled button that cannot be pressed still catches it.
bool catchesPointer(const SceneObject& o) {
    const auto on = [](const Component* c) { return c && c->enabled(); };
    return on(o.getComponent<Button>()) || on(o.getComponent<Slider>()) || on(o.getComponent<VirtualStick>());
}

// Right and bottom edges are excluded, so neighbours sharing an edge never both match: x 100,
// width 50 takes 100 up to just below 150.
bool contains(const ScreenRect& r, glm::vec2 p) {
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

}  // namespace

std::optional<PointerRouter::Hit> PointerRouter::widgetAt(glm::vec2 screenPoint) {
    const Gui& gui = services().gui();
    const float sw = static_cast<float>(gui.screenWidth()), sh = static_cast<float>(gui.screenHeight());
    std::optional<Hit> top;
    // Draw order: a later widget in the tree is drawn over the earlier ones.
    object().forEachInTree([&](SceneObject& o) {
        if (!o.activeInHierarchy() || !catchesPointer(o) || !groupBlocksPointer(o)) return;
        const auto rect = layoutRect(o, sw, sh);
        if (!rect || !contains(*rect, screenPoint)) return;
        const Button* button = o.getComponent<Button>();
        const bool reacts = button ? button->canPress() : groupInteractable(o);
        // Each later match overwrites the earlier one, even when it does not react, so a covered
        // widget never receives the pointer through a greyed-out one.
        top = Hit{&o, *rect, reacts};
    });
    return top;
}

PointerRouter::~PointerRouter() {
    // Still set only when the router dies without onDisabled having run; the input must not keep a
    // taker that is gone.
    if (m_takingFrom) m_takingFrom->removePointerTaker(*this);
}

void PointerRouter::onEnabled() {
    // Remembered so that removal goes to the same input that took the registration.
    m_takingFrom = &services().input();
    m_takingFrom->addPointerTaker(*this);
}

void PointerRouter::onFrame() {
    const Input& input = services().input();
    const glm::vec2 point = input.pointerPosition();
    const std::optional<Hit> hit = widgetAt(point);
    // Nothing hit, a widget that does not react and an overlay on top all become null here: hover
    // ends and no press can start.
    SceneObject* over = hit && hit->reacts && !input.overlayAt(point) ? hit->object : nullptr;
    Button* overButton = over ? over->getComponent<Button>() : nullptr;

    setHovered(overButton);

    if (input.pointerDown() && over) {
        if (overButton) {
            // A held-off button is hovered but never becomes m_pressed, so letting go over it
            // clicks nothing.
            if (!overButton->heldOff()) {
                m_pressed = overButton;
                overButton->setPressed(true);
            }
        } else if (Slider* slider = over->getComponent<Slider>()) {
            // Only the grab is noted; the value changes in the held step below.
            m_slider = slider;
        } else if (VirtualStick* stick = over->getComponent<VirtualStick>()) {
            m_stick = stick;
            stick->press(toReference(point));
        }
    }

    if (input.pointerHeld()) {
        // Uses the grabbed slider, not `over`, so the drag goes on after the pointer leaves the
        // track.
        if (Slider* slider = m_slider.get()) dragSlider(*slider, point);
        if (VirtualStick* stick = m_stick.get()) stick->drag(toReference(point));
        // Sliding off a pressed button shows it raised again; sliding back presses it.
        if (Button* pressed = m_pressed.get()) pressed->setPressed(pressed == overButton);
    }

    if (input.pointerUp()) {
        // A click is a press and a release on the same button.
        if (Button* pressed = m_pressed.get()) {
            // Raised before click(), so whatever the click runs finds the button already up.
            pressed->setPressed(false);
            if (pressed == overButton) pressed->click();
        }
        if (VirtualStick* stick = m_stick.get()) stick->release();
        m_pressed.reset();
        m_slider.reset();
        m_stick.reset();
    }
}

void PointerRouter::onDisabled() {
    if (m_takingFrom) m_takingFrom->removePointerTaker(*this);
    // Cleared so the destructor does not unregister a second time.
    m_takingFrom = nullptr;
    setHovered(nullptr);
    // Raised without click(): disabling cancels the press.
    if (Button* pressed = m_pressed.get()) pressed->setPressed(false);
    if (VirtualStick* stick = m_stick.get()) stick->release();
    m_pressed.reset();
    m_slider.reset();
    m_stick.reset();
}

void PointerRouter::setHovered(Button* button) {
    Button* before = m_hovered.get();
    if (before == button) return;
    if (before) before->setHovered(false);
    if (button) button->setHovered(true);
    m_hovered = button;
}

void PointerRouter::dragSlider(Slider& slider, glm::vec2 point) {
    const Gui& gui = services().gui();
    const auto rect = layoutRect(slider.object(), static_cast<float>(gui.screenWidth()),
                                 static_cast<float>(gui.screenHeight()));
    // Without an area there is no track to measure along, and the divisions below would be by
    // zero.
    if (!rect || rect->width <= 0.0f || rect->height <= 0.0f) return;
    // A tall slider runs from the bottom up, as it is drawn.
    const float t = rect->height > rect->width ? (rect->y + rect->height - point.y) / rect->height
                                               : (point.x - rect->x) / rect->width;
    slider.setValue(slider.minValue + (slider.maxValue - slider.minValue) * std::clamp(t, 0.0f, 1.0f));
}

glm::vec2 PointerRouter::toReference(glm::vec2 screenPoint) const {
    const Gui& gui = services().gui();
    const float scale = referenceScale(static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
    // At 1920×1080 the scale is 1.5, so (300, 150) becomes (200, 100). A window without size has
    // scale 0 and skips the division.
    return scale > 0.0f ? screenPoint / scale : screenPoint;
}

}  // namespace host
