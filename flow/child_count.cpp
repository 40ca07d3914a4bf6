#include "flow/child_count.h"

#include <cstddef>

#include "core/panels.h"
#include "flow/game_manager.h"
#include "host/reflect/type_info.h"

namespace game {

void ChildCount::describe(host::TypeBuilder<ChildCount>& t) {
    t.field("childAmmount", &ChildCount::childAmmount);
    t.field("LevelComplete", &ChildCount::LevelComplete);
    t.field("LevelOver", &ChildCount::LevelOver);
    t.field("wait", &ChildCount::wait);
    t.field("GamplaySound", &ChildCount::GamplaySound);
}

// A further routine starts in every frame in which the count still matches; the match
// controller acts on the first outcome call alone, so only the first to finish matters.
void ChildCount::onFrame() {
    if (childAmmount < 0 || object().childCount() != static_cast<std::size_t>(childAmmount)) return;
    // Winning starts first, so with both flags on the match is won.
    if (LevelComplete) startRoutine(CompleteMyLevel());
    if (LevelOver) startRoutine(MakeGameOver());
}

// Without a registered match controller there is no match to end, and the sound plays on.
host::Routine ChildCount::CompleteMyLevel() {
    co_await host::seconds(wait);
    GameManager* match = GameManager::instance.get();
    if (!match) co_return;
    match->LevelComplete();
    hide(GamplaySound);
}

host::Routine ChildCount::MakeGameOver() {
    co_await host::seconds(wait);
    GameManager* match = GameManager::instance.get();
    if (!match) co_return;
    match->GameOver();
    hide(GamplaySound);
}

}  // namespace game
