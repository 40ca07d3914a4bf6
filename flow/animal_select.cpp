#include "flow/animal_select.h"

#include <string>

#include "host/app/log.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"

namespace game {

void AnimalSelect::describe(host::TypeBuilder<AnimalSelect>& t) { t.field("Wait", &AnimalSelect::Wait); }

void AnimalSelect::onFirstFrame() {
    animalnumber = runtime().preferences().getInt("AnimalID", 0);
    startRoutine(OnMyChild());
}

host::Routine AnimalSelect::OnMyChild() {
    co_await host::seconds(Wait);
    // 0 means no animal was ever chosen: nothing to show.
    if (animalnumber == 0) co_return;
    host::SceneObject* animal =
        animalnumber > 0 ? object().child(static_cast<std::size_t>(animalnumber - 1)) : nullptr;
    if (!animal) {
        host::log("AnimalSelect: no child for animal " + std::to_string(animalnumber) + " on " + object().path() +
                  " (" + std::to_string(object().childCount()) + " children); no animal shown");
        co_return;
    }
    animal->setActive(true);
}

}  // namespace game
