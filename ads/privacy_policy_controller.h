#pragma once
// The consent screen of the first start: the player accepts the privacy policy (or quits)
// before the game goes on. The answer is kept in the preference store, so later starts pass
// straight through to the next scene of the list.

#include <string>

#include "host/scene/component.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class PrivacyPolicyController : public host::Component {
public:
    PrivacyPolicyController();

    /// The studio's privacy page.
    const std::string PrivacyPolicyLink;

    // Buttons.
    void OnClickContinueButton();
    void OnClickQuitButton();
    void OnClickPrivayButton();

    void onFirstFrame() override;

    static void describe(host::TypeBuilder<PrivacyPolicyController>& t);

private:
    void loadNextScene();
};

}  // namespace game
