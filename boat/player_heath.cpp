/*
 * Lowers a slider by 15 when a body tagged Animal enters the trigger; other bodies, or a missing
 * slider, leave everything unchanged.
 */
#include "boat/player_heath.h"

#include "host/physics/collider.h"
#include "host/scene/scene_object.h"
#include "host/reflect/type_info.h"

namespace game {

void PlayerHeath::describe(host::TypeBuilder<PlayerHeath>& t) { t.field("Playerhealth", &PlayerHeath::Playerhealth); }

void PlayerHeath::onTriggerBegin(host::Collider& other) {
    if (!other.object().compareTag("Animal")) return;
    if (host::Slider* slider = Playerhealth.get()) slider->setValue(slider->value() - 15.0f);
}

}  // namespace game
