#include "flow/loading.h"

#include "ads/ad_manager.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace game {

namespace {
// A background load stops at this progress until its activation is allowed.
constexpr float kLoaded = 0.9f;
constexpr float kStepSeconds = 1.0f;
constexpr float kStepPauseSeconds = 0.5f;
constexpr float kFillSeconds = 5.0f;
}  // namespace

void Loading::describe(host::TypeBuilder<Loading>& t) {
    t.field("load", &Loading::load);
    t.field("text", &Loading::text);
    t.field("level", &Loading::level);
    t.field("autoload", &Loading::autoload);
    t.operation("_Loading", &Loading::_Loading);
}

void Loading::onFirstFrame() {
    if (!autoload) return;
    // Entered from the pause panel game time is stopped, and every wait below counts it.
    runtime().clock().setTimeScale(1.0f);
    async = runtime().scenes().loadInBackground(level);
    async->setAllowActivation(false);
    if (host::Text* label = text.get()) label->setText("0%");
    _Loading();
    // Loaded now, so that it can be ready when the next match asks for it on creation.
    requestAd(&AdManager::RequestLoadingInterstitial);
}

void Loading::_Loading() {
    if (!async) {
        host::log("Loading: no scene is loading on " + object().path() + "; step ignored");
        return;
    }
    const float progress = async->progress();
    host::Image* bar = load.get();
    if (!bar) {
        // Nothing would ever end the wait without a bar: let the scene come in once it is ready.
        host::log("Loading: no progress bar on " + object().path() + "; the scene comes in when loaded");
        allowActivation();
        return;
    }
    // The tween belongs to the bar, which may outlive this loader: check that it still exists.
    host::Handle<Loading> self(this);
    if (progress >= kLoaded) {
        bar->tweenFill(1.0f, kFillSeconds, [self] {
            if (Loading* loader = self.get()) loader->allowActivation();
        });
    } else {
        bar->tweenFill(progress, kStepSeconds, [self] {
            if (Loading* loader = self.get()) loader->callLater("_Loading", kStepPauseSeconds);
        });
    }
}

void Loading::allowActivation() { async->setAllowActivation(true); }

}  // namespace game
