#pragma once
// Showing and hiding panels and other designer-set objects. The scene data may leave any of
// them empty, so both are no-ops on an empty or removed reference.

#include <string>

#include "host/scene/handle.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace game {

inline void show(const host::Handle<host::SceneObject>& panel) {
    if (host::SceneObject* o = panel.get()) o->setActive(true);
}

inline void hide(const host::Handle<host::SceneObject>& panel) {
    if (host::SceneObject* o = panel.get()) o->setActive(false);
}

/// Shows the direct child of `parent` for a 1-based choice (the chosen gun, the chosen
/// animal). 0 means nothing was ever chosen and shows nothing; a number without a child is
/// logged by `who` and shows nothing either.
inline void showChosenChild(host::SceneObject& parent, int number, const std::string& who, const std::string& what) {
    if (number == 0) return;
    host::SceneObject* child = number > 0 ? parent.child(static_cast<std::size_t>(number - 1)) : nullptr;
    if (!child) {
        host::log(who + ": no child for " + what + " " + std::to_string(number) + " on " + parent.path() + " (" +
                  std::to_string(parent.childCount()) + " children); no " + what + " shown");
        return;
    }
    child->setActive(true);
}

}  // namespace game
