/*
 * Shows the state of the weapon in use, read afresh each frame. countText, empty and readiness
 * each ask GunSelect for its chosen gun first and turn to the bow only when there is none, so the
 * count, its colour and the reload bar speak of the same weapon. An unset text or bar is skipped.
 */
#include "creatures/weapon_hud.h"

#include <algorithm>

#include "core/panels.h"
#include "creatures/bow_script.h"
#include "creatures/crosshair_simple.h"
#include "flow/gun_select.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"

namespace game {

void WeaponHud::describe(host::TypeBuilder<WeaponHud>& t) {
    t.field("guns", &WeaponHud::guns);
    t.field("bow", &WeaponHud::bow);
    t.field("ammoText", &WeaponHud::ammoText);
    t.field("reload", &WeaponHud::reload);
    t.field("reloadBar", &WeaponHud::reloadBar);
    t.field("crosshair", &WeaponHud::crosshair);
    t.field("crosshairSize", &WeaponHud::crosshairSize);
    t.field("color", &WeaponHud::color);
    t.field("emptyColor", &WeaponHud::emptyColor);
}

void WeaponHud::onCreate() {
    // A valid picture already set on the crosshair is kept.
    if (CrosshairSimple* mark = crosshair.get(); mark && !mark->crosshair.valid())
        mark->crosshair = CrosshairSimple::drawnPicture(crosshairSize);
}

std::string WeaponHud::countText() const {
    const GunSelect* select = guns.get();
    if (const host::Gun* gun = select ? select->chosenGun() : nullptr) {
        // Negative ammunition is not printed; the loaded rounds stand alone.
        if (gun->ammunition < 0) return "AMMO " + std::to_string(std::max(gun->roundsLoaded(), 0));
        if (gun->magazineSize <= 0) return "AMMO " + std::to_string(gun->ammunition);
        return "AMMO " + std::to_string(gun->roundsLoaded()) + " / " + std::to_string(gun->ammunition);
    }
    if (const BowScript* b = bow.get()) return "ARROWS " + std::to_string(std::max(b->arrowCount, 0));
    return {};
}

bool WeaponHud::empty() const {
    const GunSelect* select = guns.get();
    // Only exactly 0 counts as empty, so negative ammunition keeps the normal colour.
    if (const host::Gun* gun = select ? select->chosenGun() : nullptr) return gun->ammunition == 0;
    const BowScript* b = bow.get();
    return b && b->arrowCount <= 0;
}

float WeaponHud::readiness() const {
    const GunSelect* select = guns.get();
    if (const host::Gun* gun = select ? select->chosenGun() : nullptr) return gun->reloadProgress();
    const BowScript* b = bow.get();
    // Without arrows the bow reads as ready, which keeps the reload bar hidden; the reloadTime
    // test also guards the division below.
    if (!b || b->reloadTime <= 0.0f || b->arrowCount <= 0) return 1.0f;
    const float since = static_cast<float>(runtime().clock().gameTime()) - b->lastRelease();
    // With a reloadTime of 2, half a second after the release gives 0.25.
    return std::clamp(since / b->reloadTime, 0.0f, 1.0f);
}

void WeaponHud::onFrame() {
    if (host::Text* text = ammoText.get()) {
        text->setText(countText());
        text->color = empty() ? emptyColor : color;
    }
    const float ready = readiness();
    if (ready < 1.0f) {
        show(reload);
    } else {
        hide(reload);
    }
    if (host::Image* bar = reloadBar.get()) bar->setFillAmount(ready);
}

}  // namespace game
