#include "app/registration.h"

#include "ads/max_sdk_manager.h"
#include "flow/child_count.h"
#include "flow/counter.h"
#include "flow/game_manager.h"
#include "flow/game_over.h"
#include "flow/level_manager.h"
#include "flow/preferences.h"
#include "host/reflect/type_info.h"

namespace app {

void registerGameTypes(host::TypeRegistry& types) {
    // Game flow.
    types.add<game::GameManager>("GameManager");
    types.add<game::GameOver>("GameOver");
    types.add<game::LevelManager>("LevelManager");
    types.add<game::ChildCount>("ChildCount");
    types.add<game::Counter>("Counter");
    types.addStaticReset(&game::Preferences::resetStatics);
    types.addStaticReset(&game::GameManager::resetStatics);

    // Advertising.
    types.add<game::MaxSdkManager>("MaxSdkManager");
    types.addStaticReset(&game::MaxSdkManager::resetStatics);
}

}  // namespace app
