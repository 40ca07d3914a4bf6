#include "ads/privacy_policy_controller.h"

#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace game {

namespace {
// 1 once the player has accepted; absent or any other value means not yet.
constexpr const char* kPolicyAgreed = "PolicyAgreed";

std::string privacyPage() {
    const host::Runtime* runtime = host::Runtime::current();
    return (runtime ? runtime->settings().studioServer : std::string()) + "/Privacy.html";
}
}  // namespace

PrivacyPolicyController::PrivacyPolicyController() : PrivacyPolicyLink(privacyPage()) {}

void PrivacyPolicyController::describe(host::TypeBuilder<PrivacyPolicyController>& t) {
    t.operation("OnClickContinueButton", &PrivacyPolicyController::OnClickContinueButton);
    t.operation("OnClickQuitButton", &PrivacyPolicyController::OnClickQuitButton);
    t.operation("OnClickPrivayButton", &PrivacyPolicyController::OnClickPrivayButton);
}

void PrivacyPolicyController::onFirstFrame() {
    if (runtime().preferences().getInt(kPolicyAgreed, 0) != 1) return;
    object().setActive(false);
    loadNextScene();
}

void PrivacyPolicyController::OnClickContinueButton() {
    loadNextScene();
    // Written with the store's next flush; a lost key only means the screen shows again.
    runtime().preferences().setInt(kPolicyAgreed, 1);
    object().setActive(false);
}

void PrivacyPolicyController::OnClickQuitButton() { runtime().quit(); }

void PrivacyPolicyController::OnClickPrivayButton() { runtime().urlOpener().open(PrivacyPolicyLink); }

void PrivacyPolicyController::loadNextScene() {
    host::SceneManager& scenes = runtime().scenes();
    const int position = scenes.activeScenePosition();
    // Outside the list there is no "next"; loading position 0 would start the game over.
    if (position < 0) {
        host::log("PrivacyPolicyController: the current scene is not in the scene list; no next scene to load");
        return;
    }
    scenes.load(position + 1);
}

}  // namespace game
