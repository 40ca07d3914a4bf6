#include "flow/lock_cursor.h"

#include <optional>

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"

namespace game {
namespace {

// Places the hint at a screen fraction (0 to 1 across and up) with the given anchor; the
// layout counts y downward, hence the flip.
void place(host::SceneObject& object, glm::vec2 fraction, glm::vec2 anchorFromTopLeft, host::TextAlignment alignment) {
    if (auto* rect = object.getComponent<host::RectTransform>()) {
        rect->anchorMin = rect->anchorMax = glm::vec2(fraction.x, 1.0f - fraction.y);
        rect->pivot = anchorFromTopLeft;
        rect->offset = glm::vec2(0.0f);
    }
    if (auto* text = object.getComponent<host::Text>()) text->alignment = alignment;
}

}  // namespace

void LockCursor::describe(host::TypeBuilder<LockCursor>&) {}

void LockCursor::onFirstFrame() {
    if (runtime().platform() == host::Platform::WindowsDesktop) {
        SetPause(true);
    } else {
        SetPause(false);
        runtime().input().setCursorLocked(true);
    }
}

void LockCursor::onFrame() {
    host::Input& input = runtime().input();
    if (pressedOnOwnText()) input.setCursorLocked(true);
    // A click on a widget (the pause button, an ad's close box) is the widget's, not a lock.
    if (input.mouseButton(0) && !input.pointerTakenAt(input.pointerPosition())) input.setCursorLocked(true);
    if (!input.cursorLocked() && wasLocked) {
        wasLocked = false;
        SetPause(true);
    } else if (input.cursorLocked() && !wasLocked) {
        wasLocked = true;
        SetPause(false);
    }
}

// Quitting while paused must not leave the scale at 0 for whatever runs next.
void LockCursor::onQuit() { runtime().clock().setTimeScale(1.0f); }

void LockCursor::SetPause(bool pause) {
    runtime().input().resetAxes();
    DidPause(pause);
    if (pause) {
        runtime().clock().setTimeScale(0.0f);
        place(object(), {0.5f, 0.5f}, {0.5f, 0.5f}, host::TextAlignment::MiddleCenter);
    } else {
        place(object(), {0.0f, 1.0f}, {0.0f, 0.0f}, host::TextAlignment::UpperLeft);
        runtime().clock().setTimeScale(1.0f);
    }
}

void LockCursor::DidPause(bool pause) {
    auto* text = object().getComponent<host::Text>();
    if (!text) return;  // an object without its hint text still pauses
    text->setEnabled(true);
    text->setText(pause ? "Click to start playing" : "Escape to show the cursor");
}

bool LockCursor::pressedOnOwnText() const {
    const host::Input& input = runtime().input();
    if (!input.pointerDown() || !object().getComponent<host::Text>()) return false;
    host::Gui& gui = runtime().gui();
    const std::optional<host::ScreenRect> rect =
        host::layoutRect(object(), static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
    if (!rect) return false;
    const glm::vec2 p = input.pointerPosition();
    return p.x >= rect->x && p.x <= rect->x + rect->width && p.y >= rect->y && p.y <= rect->y + rect->height;
}

}  // namespace game
