#include "host/ui/button_focus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "host/input/input.h"
#include "host/scene/scene_object.h"
#include "host/scene/services.h"
#include "host/time/clock.h"
#include "host/ui/gui.h"
#include "host/ui/rect_transform.h"

namespace host {

namespace {

std::optional<ScreenRect> rectOf(Button& button, const Gui& gui) {
    return layoutRect(button.object(), static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
}

glm::vec2 centreOf(const ScreenRect& r) { return {r.x + r.width / 2.0f, r.y + r.height / 2.0f}; }

// Past half way moves the focus; the axis must come back near rest before it moves again.
constexpr float kPush = 0.5f;
constexpr float kRest = 0.3f;

}  // namespace

void ButtonFocus::describe(TypeBuilder<ButtonFocus>& t) {
    t.field("first", &ButtonFocus::first);
    t.field("cancel", &ButtonFocus::cancel);
    t.field("submitKeys", &ButtonFocus::submitKeys);
    t.field("submitButtons", &ButtonFocus::submitButtons);
    t.field("cancelKeys", &ButtonFocus::cancelKeys);
    t.field("cancelButtons", &ButtonFocus::cancelButtons);
    t.field("horizontalAxis", &ButtonFocus::horizontalAxis);
    t.field("verticalAxis", &ButtonFocus::verticalAxis);
    t.field("armSeconds", &ButtonFocus::armSeconds);
    t.field("ringColor", &ButtonFocus::ringColor);
    t.field("ringWidth", &ButtonFocus::ringWidth);
}

std::vector<Button*> ButtonFocus::buttons() const {
    std::vector<Button*> out;
    const Gui& gui = services().gui();
    object().forEachInTree([&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        Button* b = o.getComponent<Button>();
        // A button bound to nothing only blocks the pointer (a backdrop): it takes no focus.
        if (b && b->canPress() && !b->onClick.empty() && rectOf(*b, gui)) out.push_back(b);
    });
    return out;
}

void ButtonFocus::focus(Button* button) {
    const std::vector<Button*> all = buttons();
    if (std::find(all.begin(), all.end(), button) != all.end()) m_focus = button;
}

void ButtonFocus::onEnabled() {
    m_openedAt = services().clock().realTime();
    m_openedFrame = services().clock().frame();
    m_focus = first;
    m_lastHovered.reset();
    // A stick or key held as the panel opens must come back to rest before it moves the focus.
    m_axisHeld = true;
    // Every button, whether it can take the focus yet or not: the panel's children may come
    // alive after this.
    object().forEachInTree([&](SceneObject& o) {
        if (Button* b = o.getComponent<Button>()) b->holdOff(armSeconds);
    });
}

void ButtonFocus::onFrame() {
    const Clock& clock = services().clock();
    // The input that opened the panel belongs to whatever opened it.
    if (clock.frame() == m_openedFrame) return;
    const std::vector<Button*> all = buttons();
    if (all.empty()) {
        m_focus.reset();
        return;
    }
    if (std::find(all.begin(), all.end(), m_focus.get()) == all.end()) {
        Button* preferred = first.get();
        m_focus = std::find(all.begin(), all.end(), preferred) != all.end() ? preferred : all.front();
    }

    // The pointer moving onto a button takes the focus along; resting there does not hold it.
    Button* hovered = nullptr;
    for (Button* b : all)
        if (b->hovered()) hovered = b;
    if (hovered && hovered != m_lastHovered.get()) m_focus = hovered;
    m_lastHovered = hovered;

    const Input& input = services().input();
    if (input.keyDown("tab")) {
        const auto at = std::find(all.begin(), all.end(), m_focus.get()) - all.begin();
        const auto n = static_cast<std::ptrdiff_t>(all.size());
        const bool back = input.key("left shift") || input.key("right shift");
        m_focus = all[static_cast<std::size_t>((at + (back ? n - 1 : 1)) % n)];
    }
    if (const glm::vec2 dir = stepFromAxes(); dir != glm::vec2(0.0f)) m_focus = neighbour(all, dir);

    if (clock.realTime() - m_openedAt < static_cast<double>(armSeconds)) return;
    if (anyDown(submitKeys, submitButtons)) {
        if (Button* b = m_focus.get()) b->click();
        return;  // the click may have closed the panel or left the scene
    }
    if (anyDown(cancelKeys, cancelButtons))
        if (Button* b = cancel.get()) b->click();
}

bool ButtonFocus::anyDown(const std::vector<std::string>& keys, const std::vector<std::string>& names) const {
    const Input& input = services().input();
    return std::any_of(keys.begin(), keys.end(), [&](const std::string& k) { return input.keyDown(k); }) ||
           std::any_of(names.begin(), names.end(), [&](const std::string& n) { return input.buttonDown(n); });
}

glm::vec2 ButtonFocus::stepFromAxes() {
    const Input& input = services().input();
    const float h = input.axis(horizontalAxis), v = input.axis(verticalAxis);
    const float most = std::max(std::abs(h), std::abs(v));
    if (most < kRest) m_axisHeld = false;
    if (m_axisHeld || most < kPush) return glm::vec2(0.0f);
    m_axisHeld = true;
    // The axes read upward as positive; the screen runs downward.
    if (std::abs(h) >= std::abs(v)) return {h > 0.0f ? 1.0f : -1.0f, 0.0f};
    return {0.0f, v > 0.0f ? -1.0f : 1.0f};
}

Button* ButtonFocus::neighbour(const std::vector<Button*>& all, glm::vec2 dir) const {
    Button* current = m_focus.get();
    const Gui& gui = services().gui();
    const auto from = current ? rectOf(*current, gui) : std::nullopt;
    if (!from) return current;
    const glm::vec2 c = centreOf(*from);
    Button* best = current;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : all) {
        if (b == current) continue;
        const auto r = rectOf(*b, gui);
        if (!r) continue;
        const glm::vec2 v = centreOf(*r) - c;
        const float along = glm::dot(v, dir);
        if (along <= 1.0f) continue;  // not that way
        // Straight ahead beats a nearer button off to the side.
        const float score = along + 2.0f * glm::length(v - along * dir);
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

void ButtonFocus::onGui(Gui& gui) {
    Button* b = m_focus.get();
    if (!b || !b->canPress()) return;
    const auto r = rectOf(*b, gui);
    if (!r) return;
    const float scale = referenceScale(static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight()));
    const float w = ringWidth * scale, gap = 3.0f * scale;
    const float x = r->x - gap - w, y = r->y - gap - w;
    const float width = r->width + 2.0f * (gap + w), height = r->height + 2.0f * (gap + w);
    gui.drawRect({x, y, width, w}, ringColor);
    gui.drawRect({x, y + height - w, width, w}, ringColor);
    gui.drawRect({x, y + w, w, height - 2.0f * w}, ringColor);
    gui.drawRect({x + width - w, y + w, w, height - 2.0f * w}, ringColor);
}

}  // namespace host
