#pragma once
// The one way the game shows ads and opens its store and more-fun links. It keeps the
// interstitial and the rewarded video loaded, retries failed loads, and lives for the whole
// run on an object kept across scene loads.

#include <string>
#include <vector>

#include "host/scene/component.h"
#include "host/scene/handle.h"
#include "host/util/event.h"

namespace host {
template <class T>
class TypeBuilder;
}

namespace game {

class AdManager : public host::Component {
public:
    /// Callback type of OnRewardedVideoCompleted.
    using CompleteRewarded = void();

    // Designer fields.
    std::string sdkKey;
    std::string moreFun;
    int bannerPosition = 0;  // 0 top left ... 6 bottom right
    std::string bannerID;
    std::string interstitialID;
    std::string rewardedID;
    std::string loadingID;
    std::string splashAppID;

    /// The registered manager; searches the loaded scenes when none is registered. May be null.
    static AdManager* Instance();
    /// Invoked once for every reward granted. Keep the Subscription to stay subscribed.
    static host::Event<> OnRewardedVideoCompleted;

    void ShowBanner();
    void HideBanner();
    void ShowInterstitial();
    void ShowRewarded();
    [[nodiscard]] bool isRewardedAvailable() const;
    void RequestLoadingInterstitial();
    void ShowLoadingInterstitial();
    void RateUs();
    void MoreFun();
    void ShowSplashAd();

    void onCreate() override;

    static void describe(host::TypeBuilder<AdManager>& t);
    static void resetStatics();

private:
    void Initialiaze();
    /// Subscribes `handler` to `event` for as long as this manager lives; it runs only while
    /// this is the registered manager.
    template <class... Args>
    void listen(host::Event<Args...>& event, void (AdManager::*handler)(Args...));
    void LoadInterstitial();
    void LoadRewardedAd();

    // SDK event handlers. They ignore the ad unit, so the loading unit's events reach the
    // interstitial handlers too.
    void OnInterstitialLoadedEvent(const std::string& adUnitId);
    void OnInterstitialFailedEvent(const std::string& adUnitId, int errorCode);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnInterstitialDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, int errorCode);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId);
    void OnRewardedAdClickedEvent(const std::string& adUnitId);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const std::string& label, int amount);

    static host::Handle<AdManager> _instance;
    // Every SDK subscription of this manager; they end with it, so a removed manager never
    // acts on later events.
    std::vector<host::Subscription> m_subscriptions;
};

/// Calls `request` on the registered manager. Requests report nothing back, and without a
/// manager in the run there are simply no ads.
void requestAd(void (AdManager::*request)());

}  // namespace game
