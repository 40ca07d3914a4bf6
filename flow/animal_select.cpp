/*
 * Reads the saved animal number once, then shows the matching child from a delayed routine.
 */
#include "flow/animal_select.h"

#include "core/panels.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"

namespace game {

void AnimalSelect::describe(host::TypeBuilder<AnimalSelect>& t) { t.field("Wait", &AnimalSelect::Wait); }

void AnimalSelect::onFirstFrame() {
    // Read before the wait, so a choice saved meanwhile changes nothing here.
    animalnumber = runtime().preferences().getInt("AnimalID", 0);
    startRoutine(OnMyChild());
}

host::Routine AnimalSelect::OnMyChild() {
    co_await host::seconds(Wait);
    showChosenChild(object(), animalnumber, "AnimalSelect", "animal");
}

}  // namespace game
