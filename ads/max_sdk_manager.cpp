/*
 * Keeps an interstitial and a rewarded video requested from the mediation SDK, shows them, the
 * banner and the splash ad on demand, and opens the store and more-fun links. Callers enter
 * through requestAd or Instance(), which resolve the manager held in a static handle. onCreate
 * registers the manager, sets the key, initializes the SDK and hands over to Initialiaze, which
 * stores the event subscriptions and requests the first ads. From then on a failed load, a failed
 * display or a closed ad leads to another request.
 */
#include "ads/max_sdk_manager.h"

#include <algorithm>

#include "host/adsdk/mediation_sdk.h"
#include "host/app/log.h"
#include "host/app/runtime.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"

namespace game {

host::Handle<MaxSdkManager> MaxSdkManager::_instance;
// Belongs to this class alone: AdManager has a static event of the same name, and subscribing to
// one does not subscribe to the other.
host::Event<> MaxSdkManager::OnRewardedVideoCompleted;

namespace {
// Seconds of game time before a failed load is tried again.
constexpr float kRetryDelay = 3.0f;
// Taking both limits from the enum keeps the clamp in Initialiaze in step with it.
constexpr int kFirstBannerPosition = static_cast<int>(host::BannerPosition::TopLeft);
constexpr int kLastBannerPosition = static_cast<int>(host::BannerPosition::BottomRight);
}  // namespace

// Overloads the requestAd for AdManager; the class of the member pointer picks the function, so
// &MaxSdkManager::ShowBanner comes here. Without a manager the request is dropped.
void requestAd(void (MaxSdkManager::*request)()) {
    if (MaxSdkManager* ads = MaxSdkManager::Instance()) (ads->*request)();
}

// Answers from the handle when it can, then falls back to a search of the current runtime. Returns
// null when there is no runtime or no such component, so callers must check the result.
MaxSdkManager* MaxSdkManager::Instance() {
    if (MaxSdkManager* registered = _instance.get()) return registered;
    host::Runtime* runtime = host::Runtime::current();
    if (!runtime) return nullptr;
    MaxSdkManager* found = runtime->findComponent<MaxSdkManager>();
    _instance = found;
    // Needed for a manager found before its onCreate has run: that method will then see itself
    // registered and not ask for this.
    if (found) runtime->keepAcrossLoads(found->object());
    return found;
}

void MaxSdkManager::ShowBanner() { runtime().mediation().showBanner(maxBannerID); }

void MaxSdkManager::HideBanner() { runtime().mediation().hideBanner(maxBannerID); }

// The readiness test makes this a request that may show nothing. The next ad is requested by the
// handlers for closing and failed display, not here.
void MaxSdkManager::ShowInterstitial() {
    host::MediationSdk& sdk = runtime().mediation();
    if (sdk.isInterstitialReady(maxInterstitialID)) sdk.showInterstitial(maxInterstitialID);
}

void MaxSdkManager::ShowRewarded() {
    host::MediationSdk& sdk = runtime().mediation();
    if (sdk.isRewardedReady(maxRewardedID)) sdk.showRewarded(maxRewardedID);
}

// Tells whether ShowRewarded would show a video now. The answer can change between two calls, so
// ShowRewarded tests again for itself.
bool MaxSdkManager::isRewardedAvailable() const { return runtime().mediation().isRewardedReady(maxRewardedID); }

// Nothing else in this class loads maxLoadingID; Initialiaze and the handlers request
// maxInterstitialID. Call this well ahead of ShowLoadingInterstitial, which skips an ad that is
// not ready.
void MaxSdkManager::RequestLoadingInterstitial() { runtime().mediation().loadInterstitial(maxLoadingID); }

void MaxSdkManager::ShowLoadingInterstitial() {
    host::MediationSdk& sdk = runtime().mediation();
    if (sdk.isInterstitialReady(maxLoadingID)) sdk.showInterstitial(maxLoadingID);
}

void MaxSdkManager::RateUs() {
    const host::Settings& settings = runtime().settings();
    runtime().urlOpener().open(settings.storeAddress + "/store/apps/details?id=" + settings.applicationId);
}

void MaxSdkManager::MoreFun() { runtime().urlOpener().open(moreFun); }

void MaxSdkManager::ShowSplashAd() {
    // The splash network sets itself up from the registered manager; it shows once per run.
    const MaxSdkManager* registered = Instance();
    // Falls back to this object's own ID when Instance() returns null, so the call works without a
    // registered manager.
    runtime().splash().showSplash(registered ? registered->GPStartAppID : GPStartAppID);
}

void MaxSdkManager::LoadInterstitial() { runtime().mediation().loadInterstitial(maxInterstitialID); }

void MaxSdkManager::LoadRewardedAd() { runtime().mediation().loadRewarded(maxRewardedID); }

// The first manager to arrive registers itself and is kept across loads; one that finds another
// registered has its object removed. If Instance() registered this one earlier, neither branch
// runs.
void MaxSdkManager::onCreate() {
    MaxSdkManager* registered = _instance.get();
    if (!registered) {
        _instance = this;
        runtime().keepAcrossLoads(object());
    } else if (registered != this) {
        runtime().remove(object());
    }

    // A duplicate still sets the SDK up; its subscriptions end with its object.
    host::MediationSdk& sdk = runtime().mediation();
    m_subscriptions.push_back(sdk.events().initialized.subscribe([] {}));
    // The key must be in place before initialize() runs, and the first ads are requested after
    // both, in Initialiaze.
    sdk.setSdkKey(maxSdkKey);
    sdk.initialize();
    Initialiaze();
}

// Each subscribe result goes into m_subscriptions, because the subscription lasts only as long as
// that object. Each format's handlers are attached before its first load, so that load's result is
// not missed.
void MaxSdkManager::Initialiaze() {
    host::MediationEvents& events = runtime().mediation().events();

    m_subscriptions.push_back(events.interstitialLoaded.subscribe(this, &MaxSdkManager::OnInterstitialLoadedEvent));
    m_subscriptions.push_back(events.interstitialLoadFailed.subscribe(this, &MaxSdkManager::OnInterstitialFailedEvent));
    m_subscriptions.push_back(
        events.interstitialDisplayFailed.subscribe(this, &MaxSdkManager::InterstitialFailedToDisplayEvent));
    m_subscriptions.push_back(events.interstitialHidden.subscribe(this, &MaxSdkManager::OnInterstitialDismissedEvent));
    LoadInterstitial();

    m_subscriptions.push_back(events.rewardedLoaded.subscribe(this, &MaxSdkManager::OnRewardedAdLoadedEvent));
    m_subscriptions.push_back(events.rewardedLoadFailed.subscribe(this, &MaxSdkManager::OnRewardedAdFailedEvent));
    m_subscriptions.push_back(
        events.rewardedDisplayFailed.subscribe(this, &MaxSdkManager::OnRewardedAdFailedToDisplayEvent));
    m_subscriptions.push_back(events.rewardedDisplayed.subscribe(this, &MaxSdkManager::OnRewardedAdDisplayedEvent));
    m_subscriptions.push_back(events.rewardedClicked.subscribe(this, &MaxSdkManager::OnRewardedAdClickedEvent));
    m_subscriptions.push_back(events.rewardedHidden.subscribe(this, &MaxSdkManager::OnRewardedAdDismissedEvent));
    m_subscriptions.push_back(events.rewardReceived.subscribe(this, &MaxSdkManager::OnRewardedAdReceivedRewardEvent));
    LoadRewardedAd();

    // Scene data stores the position as a number; one out of range must not reach the SDK.
    const int position = std::clamp(bannerPosition, kFirstBannerPosition, kLastBannerPosition);
    // Logs only when the clamp changed something: with positions 0 to 6, a stored 7 is logged and
    // becomes 6, while 0 and 6 pass unchanged.
    if (position != bannerPosition)
        host::log("MaxSdkManager: bannerPosition " + std::to_string(bannerPosition) +
                  " is not a banner position; using " + std::to_string(position));
    host::MediationSdk& sdk = runtime().mediation();
    sdk.createBanner(maxBannerID, static_cast<host::BannerPosition>(position));
    sdk.setBannerBackgroundColor(maxBannerID, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

void MaxSdkManager::OnInterstitialLoadedEvent(const std::string&) {}

// Waits before the next attempt, so a lasting failure, such as no network, does not turn into a
// tight loop of requests. callLater finds the method by the name registered in describe.
void MaxSdkManager::OnInterstitialFailedEvent(const std::string&, int) {
    callLater("LoadInterstitial", kRetryDelay);
}

void MaxSdkManager::InterstitialFailedToDisplayEvent(const std::string&, int) {
    LoadInterstitial();
}

// Requests the next interstitial as soon as this one closes, which gives it the longest time to
// load before the next ShowInterstitial.
void MaxSdkManager::OnInterstitialDismissedEvent(const std::string&) { LoadInterstitial(); }

void MaxSdkManager::OnRewardedAdLoadedEvent(const std::string&) {}

// Same delayed retry for the rewarded video; until a load succeeds, ShowRewarded has nothing to
// show.
void MaxSdkManager::OnRewardedAdFailedEvent(const std::string&, int) {
    callLater("LoadRewardedAd", kRetryDelay);
}

void MaxSdkManager::OnRewardedAdFailedToDisplayEvent(const std::string&, int) {
    LoadRewardedAd();
}

void MaxSdkManager::OnRewardedAdDisplayedEvent(const std::string&) {}

void MaxSdkManager::OnRewardedAdClickedEvent(const std::string&) {}

void MaxSdkManager::OnRewardedAdDismissedEvent(const std::string&) { LoadRewardedAd(); }

// The only place that announces a reward. It emits once per call and passes on neither label nor
// amount, so subscribers decide what the player gets.
void MaxSdkManager::OnRewardedAdReceivedRewardEvent(const std::string&, const std::string&,
                                                    int) {
    OnRewardedVideoCompleted.emit();
}

// Methods left out here, such as isRewardedAvailable, can be called from code but not by name.
void MaxSdkManager::describe(host::TypeBuilder<MaxSdkManager>& t) {
    t.field("maxSdkKey", &MaxSdkManager::maxSdkKey);
    t.field("moreFun", &MaxSdkManager::moreFun);
    t.field("bannerPosition", &MaxSdkManager::bannerPosition);
    t.field("maxBannerID", &MaxSdkManager::maxBannerID);
    t.field("maxInterstitialID", &MaxSdkManager::maxInterstitialID);
    t.field("maxRewardedID", &MaxSdkManager::maxRewardedID);
    t.field("maxLoadingID", &MaxSdkManager::maxLoadingID);
    t.field("GPStartAppID", &MaxSdkManager::GPStartAppID);

    t.operation("ShowBanner", &MaxSdkManager::ShowBanner);
    t.operation("HideBanner", &MaxSdkManager::HideBanner);
    t.operation("ShowInterstitial", &MaxSdkManager::ShowInterstitial);
    t.operation("ShowRewarded", &MaxSdkManager::ShowRewarded);
    t.operation("RequestLoadingInterstitial", &MaxSdkManager::RequestLoadingInterstitial);
    t.operation("ShowLoadingInterstitial", &MaxSdkManager::ShowLoadingInterstitial);
    t.operation("RateUs", &MaxSdkManager::RateUs);
    t.operation("MoreFun", &MaxSdkManager::MoreFun);
    t.operation("ShowSplashAd", &MaxSdkManager::ShowSplashAd);
    // Targets of the retries scheduled by name.
    t.operation("LoadInterstitial", &MaxSdkManager::LoadInterstitial);
    t.operation("LoadRewardedAd", &MaxSdkManager::LoadRewardedAd);
}

// Clears the registration, so the next Instance() call searches again, and replaces the event to
// leave earlier subscribers behind. Existing manager objects and their SDK subscriptions are not
// touched.
void MaxSdkManager::resetStatics() {
    _instance.reset();
    OnRewardedVideoCompleted = host::Event<>();
}

}  // namespace game
