#pragma once
// Showing and hiding panels and other designer-set objects. The scene data may leave any of
// them empty, so both are no-ops on an empty or removed reference.

#include "host/scene/handle.h"
#include "host/scene/scene_object.h"

namespace game {

inline void show(const host::Handle<host::SceneObject>& panel) {
    if (host::SceneObject* o = panel.get()) o->setActive(true);
}

inline void hide(const host::Handle<host::SceneObject>& panel) {
    if (host::SceneObject* o = panel.get()) o->setActive(false);
}

}  // namespace game
