/*
 * Passes the panel's buttons on to the ad manager: each handler hands one AdManager member to
 * requestAd, and onGui asks for the splash the same way. Rewards come back by a separate path, an
 * event that calls RewardComplete, which raises the count and writes it to the label.
 */
#include "ads/sample_scene.h"

#include <string>

#include "ads/ad_manager.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace game {

// Button bindings find an operation by the text given here, so these names must match the content
// letter for letter, "RequstLoadingInt" included.
void SampleScene::describe(host::TypeBuilder<SampleScene>& t) {
    t.field("rewardText", &SampleScene::rewardText);
    t.operation("ShowBanner", &SampleScene::ShowBanner);
    t.operation("ShowInterstitial", &SampleScene::ShowInterstitial);
    t.operation("ShowRewarded", &SampleScene::ShowRewarded);
    t.operation("RequstLoadingInt", &SampleScene::RequstLoadingInt);
    t.operation("ShowLoadingInt", &SampleScene::ShowLoadingInt);
}

void SampleScene::onFirstFrame() {
    if (!rewardText)
        host::log("SampleScene on " + object().path() + " has no rewardText; rewards are counted but not shown");
}

void SampleScene::onGui(host::Gui&) {
    // The splash network shows its splash once per run; the later calls do nothing.
    requestAd(&AdManager::ShowSplashAd);
}

void SampleScene::onEnabled() {
    // The subscription lasts as long as this member holds it, so onDisabled ends it by resetting
    // the member.
    m_rewardSubscription = AdManager::OnRewardedVideoCompleted.subscribe(this, &SampleScene::RewardComplete);
}

void SampleScene::onDisabled() { m_rewardSubscription.reset(); }

void SampleScene::ShowBanner() { requestAd(&AdManager::ShowBanner); }

void SampleScene::ShowInterstitial() { requestAd(&AdManager::ShowInterstitial); }

void SampleScene::ShowRewarded() { requestAd(&AdManager::ShowRewarded); }

void SampleScene::RequstLoadingInt() { requestAd(&AdManager::RequestLoadingInterstitial); }

void SampleScene::ShowLoadingInt() { requestAd(&AdManager::ShowLoadingInterstitial); }

void SampleScene::RewardComplete() {
    // The count goes up before the label is looked for, so a panel without rewardText still
    // counts.
    ++countReward;
    if (host::Text* text = rewardText.get()) text->text = std::to_string(countReward);
}

}  // namespace game
