#include "flow/counter.h"

#include "flow/game_manager.h"
#include "host/reflect/type_info.h"
#include "host/util/log.h"

namespace game {

void Counter::describe(host::TypeBuilder<Counter>& t) { t.field("enemies", &Counter::enemies); }

void Counter::onFirstFrame() {
    if (!enemies) host::log("Counter on " + object().path() + " has no enemies group; it watches nothing");
}

// As with ChildCount, a routine starts in every frame the group is empty and only the first
// GameOver call counts.
void Counter::onFrame() {
    const host::SceneObject* group = enemies.get();
    if (!group || group->childCount() > 0) return;
    startRoutine(Example());
}

host::Routine Counter::Example() {
    co_await host::seconds(0.5);
    if (GameManager* match = GameManager::instance.get()) match->GameOver();
}

}  // namespace game
