/*
 * Sets up the level grid and starts the chosen level. On the first frame two numbers decide each
 * button's state: the length of the level list, read from the game-play scene's JSON file without
 * loading that scene, decides whether it shows, and the highest unlocked level decides whether it
 * can be pressed. If the list cannot be read, the grid falls back to showing every button. A press
 * stores the level number in Preferences and loads the loading scene.
 */
#include "flow/level_selection.h"

#include <functional>
#include <string>

#include "core/panels.h"
#include "flow/main_menu_ui.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/data/content_path.h"
#include "host/data/json_file.h"
#include "host/reflect/type_info.h"
#include "host/ui/image.h"
#include "host/util/log.h"

namespace game {

namespace {

// The length of the "Levels" list of the first LevelManager written in a scene file's objects
// (one that comes from a template is not looked for).
std::optional<std::size_t> levelListLength(const nlohmann::json& scene) {
    // A std::function, because the lambda has to call itself by name for nested children. The
    // search goes depth first: an object's own components, then its children, then its next
    // sibling. A LevelManager without a "Levels" array is passed over and the search continues.
    std::function<std::optional<std::size_t>(const nlohmann::json&)> inObjects =
        [&](const nlohmann::json& objects) -> std::optional<std::size_t> {
        if (!objects.is_array()) return std::nullopt;
        for (const nlohmann::json& o : objects) {
            if (!o.is_object()) continue;
            if (auto components = o.find("components"); components != o.end() && components->is_array())
                for (const nlohmann::json& c : *components)
                    if (c.is_object() && c.value("type", std::string()) == "LevelManager")
                        if (auto list = c.find("Levels"); list != c.end() && list->is_array()) return list->size();
            if (auto children = o.find("children"); children != o.end())
                if (auto found = inObjects(*children)) return found;
        }
        return std::nullopt;
    };
    // The contains test must come first, since operator[] on a const JSON object is undefined for
    // a missing key.
    return scene.is_object() && scene.contains("objects") ? inObjects(scene["objects"]) : std::nullopt;
}

}  // namespace

void LevelSelection::describe(host::TypeBuilder<LevelSelection>& t) {
    t.field("levels", &LevelSelection::levels);
    t.field("lockSprite", &LevelSelection::lockSprite);
    t.field("multipleLocks", &LevelSelection::multipleLocks);
    t.field("multipleLockSprite", &LevelSelection::multipleLockSprite);
    t.field("levelSelection", &LevelSelection::levelSelection);
    t.field("animalSelectioon", &LevelSelection::animalSelectioon);
    t.field("levelsScene", &LevelSelection::levelsScene);
    t.operation("btnSelectLevel", &LevelSelection::btnSelectLevel);
    t.operation("btn_back", &LevelSelection::btn_back);
    t.operation("PlaySound", &LevelSelection::PlaySound);
}

void LevelSelection::onFirstFrame() {
    // The scale is set rather than assumed, as a pause may have left it at 0.
    runtime().clock().setTimeScale(1.0f);
    const int unlocked = Preferences::Instance().LevelUnlock();
    // With 12 buttons, 10 listed levels and 3 unlocked, buttons 0 to 2 open, 3 to 9 show a lock,
    // and 10 and 11 are hidden. An empty level list counts as 0 and hides them all, unlike an
    // unreadable one.
    const std::size_t shown = levelCount().value_or(levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i) {
        host::Button* button = levels[i].get();
        if (!button) {
            host::log("LevelSelection: level button " + std::to_string(i) + " is not set; skipped");
            // The index still advances, so a gap does not shift the level numbers of the buttons
            // after it.
            continue;
        }
        // No button for a level the match does not have.
        button->object().setActive(i < shown);
        // Level i + 1 above the highest unlocked level.
        if (static_cast<int>(i) + 1 > unlocked) {
            button->interactable = false;
            // The lock stays visible, showing the level's own picture or the common one.
            if (host::Image* lock = lockOf(i)) lock->picture = lockPicture(i);
        } else {
            button->interactable = true;
            if (host::Image* lock = lockOf(i)) lock->object().setActive(false);
        }
    }
}

std::optional<std::size_t> LevelSelection::levelCount() const {
    if (levelsScene.empty()) return std::nullopt;
    std::string why;
    // The name comes from scene data, so pathInside may refuse it; `why` then holds the reason for
    // the log.
    const auto file = host::pathInside(runtime().contentDir() / "scenes", levelsScene + ".json", &why);
    if (!file) {
        host::log("LevelSelection: levelsScene \"" + levelsScene + "\" is refused: " + why + "; every button shows");
        return std::nullopt;
    }
    const host::JsonFile scene = host::readJsonFile(*file);
    const auto count = scene.value ? levelListLength(*scene.value) : std::nullopt;
    // An empty error means the file was read but held no usable list; otherwise the reader's own
    // message is logged.
    if (!count)
        host::log("LevelSelection: no level list in scene \"" + levelsScene + "\" (" +
                  (scene.error.empty() ? std::string("no LevelManager with Levels") : scene.error) +
                  "); every button shows");
    return count;
}

host::Image* LevelSelection::lockOf(std::size_t index) const {
    // The button handle is used unchecked: callers must pass an index whose button is set, as
    // onFirstFrame does by skipping the unset ones first.
    host::SceneObject* child = levels[index]->object().findChild("lock");
    host::Image* lock = child ? child->getComponent<host::Image>() : nullptr;
    if (!lock)
        host::log("LevelSelection: level button " + std::to_string(index) + " has no \"lock\" child with an Image");
    return lock;
}

const std::string& LevelSelection::lockPicture(std::size_t index) const {
    if (!multipleLocks) return lockSprite;
    // With three pictures listed, index 2 gets the third, and index 3 falls through to the common
    // lock.
    if (index < multipleLockSprite.size()) return multipleLockSprite[index];
    host::log("LevelSelection: no lock picture for level button " + std::to_string(index) + " (" +
              std::to_string(multipleLockSprite.size()) + " listed); the common lock is shown");
    return lockSprite;
}

// A locked button cannot be pressed; nothing else checks the number.
void LevelSelection::btnSelectLevel(int levelNum) {
    PlaySound();
    host::BusyIndicator& busy = runtime().busyIndicator();
    busy.setStyle(host::BusyIndicator::Style::Large);
    busy.start();
    // Saved and flushed before the scene changes, with the weapon and animal choices.
    Preferences::Instance().Level(levelNum);
    // The number is not passed along with the load; LevelManager picks it up from Preferences on
    // its first frame, unless its test switch is on.
    runtime().scenes().load("LoadingScene");
}

// The saved "AnimalID" stays as it is until an animal is chosen again.
void LevelSelection::btn_back() {
    PlaySound();
    show(animalSelectioon);
    hide(levelSelection);
}

void LevelSelection::PlaySound() {
    // The menu owns the clip and the audio source, so it is looked up at each click. Without it
    // just the sound is lost, and the calling button action carries on.
    if (MainMenuUI* menu = runtime().findComponent<MainMenuUI>()) {
        menu->PlaySound();
    } else {
        host::log("LevelSelection: no MainMenuUI in the loaded scenes; no click");
    }
}

}  // namespace game
