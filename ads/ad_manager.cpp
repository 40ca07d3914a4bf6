/*
 * Shows banner, interstitial, rewarded and splash ads through the runtime's services, and opens
 * the store and more-fun pages. One manager is registered in a static handle, either by its own
 * onCreate or by a search in Instance(), and is kept across scene loads. On creation it sets the
 * SDK key, initializes the SDK, subscribes its handlers and requests the first interstitial and
 * rewarded video. After that the SDK's events drive the loading: a failed load is retried after a
 * delay, while an ad that was closed or could not be displayed is replaced at once.
 */
#include "ads/ad_manager.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "host/adsdk/mediation_sdk.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/util/log.h"

namespace game {

// Read through get(), where null means that no manager is registered. Instance() and onCreate fill
// it, and resetStatics empties it.
host::Handle<AdManager> AdManager::_instance;
host::Event<> AdManager::OnRewardedVideoCompleted;

namespace {
// Seconds of game time before a failed load is tried again.
constexpr float kRetryDelay = 3.0f;
constexpr int kFirstBannerPosition = static_cast<int>(host::BannerPosition::TopLeft);
constexpr int kLastBannerPosition = static_cast<int>(host::BannerPosition::BottomRight);
}  // namespace

// Takes a pointer to a void method without parameters, such as &AdManager::ShowRewarded.
// isRewardedAvailable does not fit, as it returns bool.
void requestAd(void (AdManager::*request)()) {
    if (AdManager* ads = AdManager::Instance()) (ads->*request)();
}

// Searches only while nothing is registered, and a search that finds nothing is repeated on the
// next call. The manager it finds is kept across loads here, because an onCreate that runs later
// sees itself registered and skips that step.
AdManager* AdManager::Instance() {
    if (AdManager* registered = _instance.get()) return registered;
    host::Runtime* runtime = host::Runtime::current();
    if (!runtime) return nullptr;
    AdManager* found = runtime->findComponent<AdManager>();
    _instance = found;
    if (found) runtime->keepAcrossLoads(found->object());
    return found;
}

void AdManager::ShowBanner() { runtime().mediation().showBanner(bannerID); }

void AdManager::HideBanner() { runtime().mediation().hideBanner(bannerID); }

// Does nothing when no ad is ready: the request is not queued for when one arrives.
void AdManager::ShowInterstitial() {
    host::MediationSdk& sdk = runtime().mediation();
    if (sdk.isInterstitialReady(interstitialID)) sdk.showInterstitial(interstitialID);
}

// Makes the same readiness test as isRewardedAvailable. The reward does not come from this call
// but later, through OnRewardedVideoCompleted.
void AdManager::ShowRewarded() {
    host::MediationSdk& sdk = runtime().mediation();
    if (sdk.isRewardedReady(rewardedID)) sdk.showRewarded(rewardedID);
}

bool AdManager::isRewardedAvailable() const { return runtime().mediation().isRewardedReady(rewardedID); }

// The event handlers reload interstitialID, not loadingID, so this has to be called again once the
// loading ad has been shown or has failed to load.
void AdManager::RequestLoadingInterstitial() { runtime().mediation().loadInterstitial(loadingID); }

void AdManager::ShowLoadingInterstitial() {
    host::MediationSdk& sdk = runtime().mediation();
    if (sdk.isInterstitialReady(loadingID)) sdk.showInterstitial(loadingID);
}

void AdManager::RateUs() {
    const host::Settings& settings = runtime().settings();
    // The setting may be written with a closing slash; the path brings its own.
    std::string_view store = settings.storeAddress;
    while (!store.empty() && store.back() == '/') store.remove_suffix(1);
    // The loop above drops every closing slash, so "store" and "store//" both give
    // "store/store/apps/details?id=" plus the application ID.
    runtime().urlOpener().open(std::string(store) + "/store/apps/details?id=" + settings.applicationId);
}

void AdManager::MoreFun() { runtime().urlOpener().open(moreFun); }

void AdManager::ShowSplashAd() {
    // The splash network sets itself up from the registered manager; it shows once per run.
    const AdManager* registered = Instance();
    // A duplicate asked for the splash ad thus uses the registered manager's ID; its own serves
    // only when no manager can be found.
    runtime().splash().showSplash(registered ? registered->splashAppID : splashAppID);
}

// A duplicate stays subscribed from its creation until its object goes at the end of that
// frame, and the SDK delivers the events queued before the scene load in that same frame:
// only the registered manager may act on them, or a reward would be granted twice.
template <class... Args>
void AdManager::listen(host::Event<Args...>& event, void (AdManager::*handler)(Args...)) {
    // The lambda holds a bare this, so its Subscription must not outlive the manager; storing it
    // in the manager's own list ensures that.
    m_subscriptions.push_back(event.subscribe([this, handler](Args... args) {
        if (Instance() == this) (this->*handler)(args...);
    }));
}

void AdManager::LoadInterstitial() { runtime().mediation().loadInterstitial(interstitialID); }

void AdManager::LoadRewardedAd() { runtime().mediation().loadRewarded(rewardedID); }

// Handles three cases: nothing registered, so this one registers; another registered, so this
// object is removed; or this one already registered by Instance(), which needs neither step.
void AdManager::onCreate() {
    AdManager* registered = _instance.get();
    if (!registered) {
        _instance = this;
        runtime().keepAcrossLoads(object());
    } else if (registered != this) {
        runtime().remove(object());
    }

    // A duplicate still sets the SDK up; its subscriptions end with its object.
    host::MediationSdk& sdk = runtime().mediation();
    m_subscriptions.push_back(sdk.events().initialized.subscribe([] {}));
    sdk.setSdkKey(sdkKey);
    sdk.initialize();
    Initialiaze();
}

// Subscribes each format's handlers before requesting its first ad, so that the outcome reaches
// them. A missed load failure would leave that format without a retry.
void AdManager::Initialiaze() {
    host::MediationEvents& events = runtime().mediation().events();

    listen(events.interstitialLoaded, &AdManager::OnInterstitialLoadedEvent);
    listen(events.interstitialLoadFailed, &AdManager::OnInterstitialFailedEvent);
    listen(events.interstitialDisplayFailed, &AdManager::InterstitialFailedToDisplayEvent);
    listen(events.interstitialHidden, &AdManager::OnInterstitialDismissedEvent);
    LoadInterstitial();

    listen(events.rewardedLoaded, &AdManager::OnRewardedAdLoadedEvent);
    listen(events.rewardedLoadFailed, &AdManager::OnRewardedAdFailedEvent);
    listen(events.rewardedDisplayFailed, &AdManager::OnRewardedAdFailedToDisplayEvent);
    listen(events.rewardedDisplayed, &AdManager::OnRewardedAdDisplayedEvent);
    listen(events.rewardedClicked, &AdManager::OnRewardedAdClickedEvent);
    listen(events.rewardedHidden, &AdManager::OnRewardedAdDismissedEvent);
    listen(events.rewardReceived, &AdManager::OnRewardedAdReceivedRewardEvent);
    LoadRewardedAd();

    // Scene data stores the position as a number; one out of range must not reach the SDK.
    const int position = std::clamp(bannerPosition, kFirstBannerPosition, kLastBannerPosition);
    // With positions 0 to 6, a stored 9 becomes 6 and a stored -2 becomes 0, each with a log line,
    // while 4 passes silently. The field keeps the stored number.
    if (position != bannerPosition)
        host::log("AdManager: bannerPosition " + std::to_string(bannerPosition) +
                  " is not a banner position; using " + std::to_string(position));
    host::MediationSdk& sdk = runtime().mediation();
    sdk.createBanner(bannerID, static_cast<host::BannerPosition>(position));
    sdk.setBannerBackgroundColor(bannerID, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

void AdManager::OnInterstitialLoadedEvent(const std::string&) {}

// The string must match the operation name given in describe. A retry that fails comes back here,
// so attempts continue without a limit, one delay apart.
void AdManager::OnInterstitialFailedEvent(const std::string&, int) {
    callLater("LoadInterstitial", kRetryDelay);
}

// Requests a new ad without the retry delay, since it was the display that failed and not the
// load.
void AdManager::InterstitialFailedToDisplayEvent(const std::string&, int) {
    LoadInterstitial();
}

void AdManager::OnInterstitialDismissedEvent(const std::string&) { LoadInterstitial(); }

void AdManager::OnRewardedAdLoadedEvent(const std::string&) {}

void AdManager::OnRewardedAdFailedEvent(const std::string&, int) {
    callLater("LoadRewardedAd", kRetryDelay);
}

void AdManager::OnRewardedAdFailedToDisplayEvent(const std::string&, int) {
    LoadRewardedAd();
}

void AdManager::OnRewardedAdDisplayedEvent(const std::string&) {}

void AdManager::OnRewardedAdClickedEvent(const std::string&) {}

void AdManager::OnRewardedAdDismissedEvent(const std::string&) { LoadRewardedAd(); }

// Drops the label and amount, so subscribers learn only that a reward was granted. Closing the
// video is a separate event that grants nothing.
void AdManager::OnRewardedAdReceivedRewardEvent(const std::string&, const std::string&, int) {
    OnRewardedVideoCompleted.emit();
}

// Callers by name depend on these strings, as callLater does, so a renamed method needs its string
// and its callers changed together.
void AdManager::describe(host::TypeBuilder<AdManager>& t) {
    t.field("sdkKey", &AdManager::sdkKey);
    t.field("moreFun", &AdManager::moreFun);
    t.field("bannerPosition", &AdManager::bannerPosition);
    t.field("bannerID", &AdManager::bannerID);
    t.field("interstitialID", &AdManager::interstitialID);
    t.field("rewardedID", &AdManager::rewardedID);
    t.field("loadingID", &AdManager::loadingID);
    t.field("splashAppID", &AdManager::splashAppID);

    t.operation("ShowBanner", &AdManager::ShowBanner);
    t.operation("HideBanner", &AdManager::HideBanner);
    t.operation("ShowInterstitial", &AdManager::ShowInterstitial);
    t.operation("ShowRewarded", &AdManager::ShowRewarded);
    t.operation("RequestLoadingInterstitial", &AdManager::RequestLoadingInterstitial);
    t.operation("ShowLoadingInterstitial", &AdManager::ShowLoadingInterstitial);
    t.operation("RateUs", &AdManager::RateUs);
    t.operation("MoreFun", &AdManager::MoreFun);
    t.operation("ShowSplashAd", &AdManager::ShowSplashAd);
    // Targets of the retries scheduled by name.
    t.operation("LoadInterstitial", &AdManager::LoadInterstitial);
    t.operation("LoadRewardedAd", &AdManager::LoadRewardedAd);
}

// Statics outlast a run within one process. The new event starts without subscribers, so a later
// reward does not call listeners from before the reset.
void AdManager::resetStatics() {
    _instance.reset();
    OnRewardedVideoCompleted = host::Event<>();
}

}  // namespace game
