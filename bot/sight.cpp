/*
 * Builds a snapshot of one frame from the live object tree and the GUI command list. look sets the
 * screen size first, because widget layout, the camera view and the ad test all read it; then a
 * Walker visits the active scene and the kept objects, and seeAd scans the GUI commands. The
 * walker carries the canvas it is under, which decides whether an object is read as a widget or as
 * part of the world. The lookups on Sight and the projection in View work on the collected data
 * alone.
 */
#include "bot/sight.h"

#include <algorithm>
#include <cmath>

#include "host/app/runtime.h"
#include "host/render/camera.h"
#include "host/scene/scene.h"
#include "host/ui/button.h"
#include "host/ui/image.h"
#include "host/ui/pointer_router.h"
#include "host/ui/rect_transform.h"
#include "host/ui/text.h"

namespace bot {

namespace {

// The words the scene data uses for what a player recognises on sight.
constexpr std::string_view kAnimalTag = "Animal";
constexpr std::string_view kCameraTag = "MainCamera";
constexpr std::string_view kPlayerTag = "Player";
constexpr std::string_view kFishTag = "Fish";
constexpr std::string_view kArrowTag = "arrow";
constexpr std::string_view kYachtName = "Yacht";
constexpr std::string_view kHealthWord = "health";
constexpr std::string_view kCrosshairWord = "crosshair";
constexpr std::string_view kReloadWord = "reload";

// Case-blind for ASCII letters, which is all the scene data's names use.
bool containsWord(std::string_view text, std::string_view word) {
    // Only the text is lowered, so the word must be given in lower case: "health" finds
    // "PlayerHealthBar", "Health" finds nothing.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && lower(text[i + k]) == word[k]) ++k;
        if (k == word.size()) return true;
    }
    return false;
}

std::uint64_t idOf(const host::SceneObject& o) {
    // Slot in the high half, generation in the low: slot 3 with generation 2 gives 12884901890. A
    // later object in the same slot with another generation gets a different id.
    return (static_cast<std::uint64_t>(o.slotIndex()) << 32) | o.slotGeneration();
}

float headingOf(const glm::quat& rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Leaving y out flattens the direction onto the ground plane. A forward of (1, 0, 0) gives
    // atan2(1, 0), which is 90 degrees.
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// A bar is the named widget's own image, else the image of its fill.
const host::Image* barImage(host::SceneObject& o) {
    if (const auto* own = o.getComponent<host::Image>()) return own;
    if (host::SceneObject* fill = o.findChild("Fill"))
        if (const auto* image = fill->getComponent<host::Image>()) return image;
    return o.getComponentInChildren<host::Image>();
}

std::string labelOf(host::SceneObject& o) {
    const auto* text = o.getComponentInChildren<host::Text>();
    return text ? text->text : std::string();
}

void seeButton(Sight& sight, host::PointerRouter& canvas, host::SceneObject& o, float width, float height) {
    auto* button = o.getComponent<host::Button>();
    if (!button || !button->canPress()) return;
    const auto rect = host::layoutRect(o, width, height);
    if (!rect || rect->width <= 0.0f || rect->height <= 0.0f) return;
    SeenButton seen;
    seen.rect = *rect;
    // Covered by another widget: a tap would land there instead.
    const auto top = canvas.widgetAt(seen.centre());
    if (!top || top->object != &o || !top->reacts) return;
    seen.path = o.path();
    seen.label = labelOf(o);
    for (const host::ButtonBinding& b : button->onClick) seen.calls.push_back(b.call);
    // The first binding's argument is kept if it is an int; otherwise arg stays empty, and a
    // search for a given number passes this button by.
    if (!button->onClick.empty())
        if (const int* arg = std::get_if<int>(&button->onClick.front().arg)) seen.arg = *arg;
    sight.buttons.push_back(std::move(seen));
}

// One walk over the shown objects of the loaded scenes: switched-off subtrees are passed
// over whole, and everything under a canvas is read as widgets.
class Walker {
public:
    explicit Walker(Sight& sight) : m_sight(sight) {}

    void visit(host::SceneObject& o) {
        // Restored at the end, so that siblings visited after a canvas are read as world objects
        // again. A router nested under another does not take over: the outermost enabled one
        // serves its whole subtree.
        host::PointerRouter* outer = m_canvas;
        if (!m_canvas) {
            if (auto* router = o.getComponent<host::PointerRouter>(); router && router->enabled()) {
                m_canvas = router;
                for (const auto& child : o.children())
                    if (child->activeSelf()) m_sight.panels.push_back(child->name());
            }
        }
        if (m_canvas) {
            seeWidget(o);
        } else {
            seeWorld(o);
        }
        for (const auto& child : o.children()) {
            if (child->activeSelf()) {
                visit(*child);
            } else if (m_canvas && containsWord(child->name(), kReloadWord)) {
                // The reload bar of a shown HUD, put away: the weapon is ready.
                m_sight.reloading = m_sight.reloading.value_or(false);
            }
        }
        m_canvas = outer;
    }

private:
    // The tags are tried in order and an object is recorded for the first that fits. Arrows share
    // the animals' record; their health stays at the default 1.
    void seeWorld(host::SceneObject& o) {
        if (o.compareTag(kArrowTag)) {
            SeenAnimal arrow;
            arrow.id = idOf(o);
            arrow.name = o.name();
            arrow.position = o.transform().position();
            m_sight.arrows.push_back(std::move(arrow));
        } else if (o.compareTag(kAnimalTag)) {
            SeenAnimal animal;
            animal.id = idOf(o);
            animal.name = o.name();
            animal.position = o.transform().position();
            if (const auto* bar = o.getComponentInChildren<host::Image>()) animal.health = bar->fillAmount();
            m_sight.animals.push_back(std::move(animal));
        } else if (o.compareTag(kPlayerTag)) {
            // The first player met in the walk wins; later ones are ignored.
            if (!m_sight.player) m_sight.player = Pose{o.transform().position(), headingOf(o.transform().rotation())};
        } else if (o.compareTag(kFishTag) || o.name() == kYachtName) {
            m_sight.guarded.push_back(o.transform().position());
        } else if (o.compareTag(kCameraTag) && !m_sight.view) {
            View view;
            view.eye = o.transform().position();
            view.rotation = o.transform().rotation();
            if (const auto* camera = o.getComponent<host::Camera>()) view.fieldOfView = camera->fieldOfView;
            view.screen = m_sight.screen;
            m_sight.view = view;
            // A camera carried by the player looks through the player's own eyes.
            for (const host::SceneObject* up = o.parent(); up; up = up->parent())
                if (up->compareTag(kPlayerTag)) m_sight.onFoot = true;
        }
    }

    // The tests are independent, so one object can count as a button, a text and a bar at once. A
    // later crosshair replaces an earlier one, while bars and texts add up.
    void seeWidget(host::SceneObject& o) {
        const float width = m_sight.screen.x, height = m_sight.screen.y;
        seeButton(m_sight, *m_canvas, o, width, height);
        if (const auto* text = o.getComponent<host::Text>(); text && text->enabled() && !text->text.empty())
            m_sight.texts.push_back({o.path(), text->text});
        const std::string& name = o.name();
        if (containsWord(name, kHealthWord))
            if (const host::Image* bar = barImage(o)) m_sight.bars.push_back({name, bar->fillAmount()});
        if (containsWord(name, kCrosshairWord))
            if (const auto rect = host::layoutRect(o, width, height))
                m_sight.crosshair = {rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
        if (containsWord(name, kReloadWord)) m_sight.reloading = true;
    }

    Sight& m_sight;
    host::PointerRouter* m_canvas = nullptr;
};

// A full-screen ad is a rectangle over the whole screen, drawn last; its close box is the
// "X" drawn on it.
void seeAd(Sight& sight, const host::Gui& gui) {
    const auto& commands = gui.commands();
    std::size_t cover = commands.size();
    // Keeps the last covering rectangle, so an "X" drawn before it is not taken for the close box.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const host::ScreenRect& r = commands[i].rect;
        if (commands[i].kind == host::Gui::Command::Kind::Rect && r.x <= 0.0f && r.y <= 0.0f &&
            r.width >= sight.screen.x && r.height >= sight.screen.y)
            cover = i;
    }
    if (cover == commands.size()) return;
    sight.adShown = true;
    // Without an "X" after the cover, adClose stays empty while adShown is true.
    for (std::size_t i = cover; i < commands.size(); ++i) {
        const host::Gui::Command& c = commands[i];
        if (c.kind == host::Gui::Command::Kind::Text && c.text == "X")
            sight.adClose = glm::vec2(c.rect.x + c.rect.width * 0.5f, c.rect.y + c.rect.height * 0.5f);
    }
}

}  // namespace

float wrapDegrees(float degrees) {
    // fmod keeps the sign, so a result of 0 or below is lifted by a full turn: 270 goes 450, 90,
    // -90; -190 goes -10, 350, 170. Zero is lifted too, which sends both 180 and -180 to 180.
    float d = std::fmod(degrees + 180.0f, 360.0f);
    if (d <= 0.0f) d += 360.0f;
    return d - 180.0f;
}

float View::focalPixels() const {
    // The clamp keeps the tangent finite and above zero. At 60 degrees on a screen 720 pixels high
    // the result is 360 / tan(30), about 623.5.
    const float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    return screen.y * 0.5f / std::tan(glm::radians(fov) * 0.5f);
}

// The renderer's projection: the camera looks along its +z, +x to the right, +y up.
std::optional<glm::vec3> View::project(glm::vec3 world) const {
    const glm::vec3 local = glm::inverse(rotation) * (world - eye);
    // Guards the divisions by depth below, which blow up near zero and would mirror points behind
    // the eye.
    if (local.z <= 1e-3f) return std::nullopt;
    const float f = focalPixels();
    // Pixel y grows downward, hence the minus. With a focal length of 623.5 on a screen 1280 wide,
    // a point 1 right and 10 ahead lands at x = 640 + 62.35. Points beyond the screen's edges are
    // returned too.
    return glm::vec3(screen.x * 0.5f + local.x / local.z * f, screen.y * 0.5f - local.y / local.z * f, local.z);
}

bool SeenButton::bindsTo(std::string_view operation) const {
    return std::find(calls.begin(), calls.end(), operation) != calls.end();
}

bool Sight::panelShown(std::string_view name) const {
    return std::find(panels.begin(), panels.end(), name) != panels.end();
}

const SeenButton* Sight::button(std::string_view operation, std::optional<int> wanted) const {
    // An empty wanted accepts any argument. The returned pointer leads into buttons, so it must
    // not outlive this Sight or a change to that list.
    for (const SeenButton& b : buttons)
        if (b.bindsTo(operation) && (!wanted || b.arg == wanted)) return &b;
    return nullptr;
}

const SeenAnimal* Sight::animal(std::uint64_t id) const {
    for (const SeenAnimal& a : animals)
        if (a.id == id) return &a;
    return nullptr;
}

Sight look(host::Runtime& runtime) {
    Sight sight;
    sight.gameTime = runtime.clock().gameTime();
    sight.realTime = runtime.clock().realTime();
    sight.timeScale = runtime.clock().timeScale();
    const host::Gui& gui = runtime.gui();
    sight.screen = {static_cast<float>(gui.screenWidth()), static_cast<float>(gui.screenHeight())};
    // The fallback, set before the walk so that a crosshair widget can replace it.
    sight.crosshair = sight.screen * 0.5f;

    Walker walker(sight);
    host::Scene* active = runtime.activeScene();
    if (active) sight.scene = active->name();
    // The active scene goes first, so its player and camera take precedence over those among the
    // kept objects. With no active scene the kept objects are still read.
    for (host::Scene* scene : {active, &runtime.scenes().keptObjects()}) {
        if (!scene) continue;
        for (const auto& root : scene->roots())
            if (root->activeSelf()) walker.visit(*root);
    }
    seeAd(sight, gui);
    return sight;
}

}  // namespace bot
