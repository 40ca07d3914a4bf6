#pragma once
// The loader of the loading screen with a progress bar: it loads the scene `level` in the
// background, lets the bar creep after the load's progress and, once the scene is ready,
// fills the bar over 5 s before the new scene comes in. It also asks for the loading
// interstitial that the next match shows when it opens.

#include <memory>
#include <string>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/scene/scene_manager.h"
#include "host/ui/image.h"
#include "host/ui/text.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class Loading : public host::Component {
public:
    /// The progress bar; its fill amount is animated.
    host::Handle<host::Image> load;
    /// Shows "0%" when loading starts; may be left empty.
    host::Handle<host::Text> text;
    /// Name of the scene to load.
    std::string level;
    /// When off, the loader does nothing at all.
    bool autoload = false;

    void onFirstFrame() override;
    /// One step of the bar; runs again by name ("_Loading") until the scene is ready.
    void _Loading();

    static void describe(host::TypeBuilder<Loading>& t);

private:
    void allowActivation();

    std::shared_ptr<host::SceneLoad> async;
};

}  // namespace game
