/*
 * Shows the gun saved under "GunID" and sends the fire button to it, or to the bow when no gun
 * shows. chosenGun looks the gun up on every call, so firing and tallying follow the child's
 * active state.
 */
#include "flow/gun_select.h"

#include "core/panels.h"
#include "flow/game_manager.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"

namespace game {

void GunSelect::describe(host::TypeBuilder<GunSelect>& t) {
    t.field("bow", &GunSelect::bow);
    t.operation("Firebtn", &GunSelect::Firebtn);
}

void GunSelect::onCreate() {
    gunNumber = runtime().preferences().getInt("GunID", 0);
    showChosenChild(object(), gunNumber, "GunSelect", "gun");
    // Must follow showChosenChild, since chosenGun accepts only an active child.
    if (!chosenGun()) return;
    // Only the bow's model goes: the bow still zooms the camera for the gun.
    if (BowScript* b = bow.get()) hide(b->anim);
}

host::Gun* GunSelect::chosenGun() const {
    // Number 1 is child 0; testing for 0 first keeps the index from wrapping around.
    host::SceneObject* child = gunNumber > 0 ? object().child(static_cast<std::size_t>(gunNumber - 1)) : nullptr;
    if (!child || !child->activeSelf()) return nullptr;
    return child->getComponentInChildren<host::Gun>();
}

void GunSelect::onFrame() {
    const host::Gun* gun = chosenGun();
    if (!gun) return;
    // Catches up on the difference: with 3 tallied and 5 fired, two shots are reported.
    for (; m_shotsTallied < gun->shotsFired(); ++m_shotsTallied) GameManager::tallyShot();
}

void GunSelect::Firebtn() {
    if (host::Gun* gun = chosenGun()) {
        (void)gun->pullTrigger();
        return;
    }
    if (BowScript* b = bow.get()) b->Firebtn();
}

}  // namespace game
