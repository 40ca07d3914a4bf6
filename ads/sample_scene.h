#pragma once
// The ad test panel: one button per kind of ad of the ad manager, and an on-screen count of
// the rewards the ad network grants while the panel is enabled.

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/ui/text.h"
#include "host/util/event.h"

namespace host {
class Gui;
template <class T>
class TypeBuilder;
}  // namespace host

namespace game {

class SampleScene : public host::Component {
public:
    /// Shows countReward.
    host::Handle<host::Text> rewardText;
    /// Starts at 1, so the first reward shows "2".
    int countReward = 1;

    // Buttons.
    void ShowBanner();
    void ShowInterstitial();
    void ShowRewarded();
    void RequstLoadingInt();
    void ShowLoadingInt();

    /// Subscribed to AdManager::OnRewardedVideoCompleted while the panel is enabled.
    void RewardComplete();

    void onFirstFrame() override;
    void onEnabled() override;
    void onDisabled() override;
    void onGui(host::Gui& gui) override;

    static void describe(host::TypeBuilder<SampleScene>& t);

private:
    host::Subscription m_rewardSubscription;
};

}  // namespace game
