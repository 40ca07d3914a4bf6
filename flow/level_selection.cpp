#include "flow/level_selection.h"

#include <string>

#include "core/panels.h"
#include "flow/main_menu_ui.h"
#include "flow/preferences.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/ui/image.h"
#include "host/util/log.h"

namespace game {

void LevelSelection::describe(host::TypeBuilder<LevelSelection>& t) {
    t.field("levels", &LevelSelection::levels);
    t.field("lockSprite", &LevelSelection::lockSprite);
    t.field("multipleLocks", &LevelSelection::multipleLocks);
    t.field("multipleLockSprite", &LevelSelection::multipleLockSprite);
    t.field("levelSelection", &LevelSelection::levelSelection);
    t.field("animalSelectioon", &LevelSelection::animalSelectioon);
    t.operation("btnSelectLevel", &LevelSelection::btnSelectLevel);
    t.operation("btn_back", &LevelSelection::btn_back);
    t.operation("PlaySound", &LevelSelection::PlaySound);
}

void LevelSelection::onFirstFrame() {
    runtime().clock().setTimeScale(1.0f);
    const int unlocked = Preferences::Instance().LevelUnlock();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        host::Button* button = levels[i].get();
        if (!button) {
            host::log("LevelSelection: level button " + std::to_string(i) + " is not set; skipped");
            continue;
        }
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

host::Image* LevelSelection::lockOf(std::size_t index) const {
    host::SceneObject* child = levels[index]->object().findChild("lock");
    host::Image* lock = child ? child->getComponent<host::Image>() : nullptr;
    if (!lock)
        host::log("LevelSelection: level button " + std::to_string(index) + " has no \"lock\" child with an Image");
    return lock;
}

const std::string& LevelSelection::lockPicture(std::size_t index) const {
    if (!multipleLocks) return lockSprite;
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
    runtime().scenes().load("LoadingScene");
}

void LevelSelection::btn_back() {
    PlaySound();
    show(animalSelectioon);
    hide(levelSelection);
}

void LevelSelection::PlaySound() {
    if (MainMenuUI* menu = runtime().findComponent<MainMenuUI>()) {
        menu->PlaySound();
    } else {
        host::log("LevelSelection: no MainMenuUI in the loaded scenes; no click");
    }
}

}  // namespace game
