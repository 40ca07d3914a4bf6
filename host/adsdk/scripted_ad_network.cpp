/*
 * Plays an ad network from memory: calls are logged, ad units move from a ready set to a showing
 * map, and results go out as queued events. A load uses up a scripted failure, posts a fill or
 * stays unanswered; a show takes the ready mark, and closeAd ends the showing. Since events are
 * posted, a loaded unit becomes ready at the next dispatchEvents and not inside the load call. A
 * script therefore loads, dispatches, shows and closes, dispatching again to see later events.
 */
#include "host/adsdk/scripted_ad_network.h"

#include <algorithm>

namespace host {
namespace {
// Keeps the two kinds of one unit apart in a single set: unit "a" gives "r:a" or "i:a", so a
// rewarded fill does not make the interstitial ready.
std::string readyKey(bool rewarded, const std::string& unit) { return (rewarded ? "r:" : "i:") + unit; }
}  // namespace

void ScriptedAdNetwork::record(std::string what, std::string unit) { m_calls.push_back({std::move(what), std::move(unit)}); }

// An empty `unit` matches calls of any unit, including those recorded without one.
int ScriptedAdNetwork::count(std::string_view what, std::string_view unit) const {
    return static_cast<int>(std::count_if(m_calls.begin(), m_calls.end(), [&](const Call& c) {
        return c.what == what && (unit.empty() || c.unit == unit);
    }));
}

void ScriptedAdNetwork::setSdkKey(const std::string& key) {
    record("setSdkKey", key);
    m_key = key;
}

void ScriptedAdNetwork::initialize() {
    record("initialize");
    post([this] { events().initialized.emit(); });
}

void ScriptedAdNetwork::load(Kind kind, const std::string& unit) {
    const bool rewarded = kind == Kind::Rewarded;
    record(rewarded ? "loadRewarded" : "loadInterstitial", unit);
    // A unit with no script gets an entry with zero failures left. The key is the unit alone, so
    // interstitial and rewarded loads of one id use up the same count.
    Failures& f = m_failures[unit];
    if (f.times > 0) {
        --f.times;
        // Copied, so that a failNextLoads before the dispatch cannot change the code this load
        // reports.
        const int code = f.code;
        post([this, rewarded, unit, code] { emitLoadFailed(rewarded, unit, code); });
        return;
    }
    if (!m_fill) return;  // no answer at all, as a network that never fills
    post([this, rewarded, unit] {
        // Marked ready before the event goes out, so a handler of the loaded event can show the ad
        // at once.
        m_ready.insert(readyKey(rewarded, unit));
        emitLoaded(rewarded, unit);
    });
}

void ScriptedAdNetwork::show(Kind kind, const std::string& unit) {
    const bool rewarded = kind == Kind::Rewarded;
    record(rewarded ? "showRewarded" : "showInterstitial", unit);
    // The erase both tests and consumes the fill: one load allows one show, and a second show
    // reports a display failure with code -1.
    if (m_ready.erase(readyKey(rewarded, unit)) == 0) {
        post([this, rewarded, unit] { emitDisplayFailed(rewarded, unit, -1); });
        return;
    }
    m_showing[unit] = kind;
    // Only rewarded units have a displayed event; an interstitial's start is seen through
    // isShowing.
    if (rewarded) post([this, unit] { events().rewardedDisplayed.emit(unit); });
}

void ScriptedAdNetwork::loadInterstitial(const std::string& unit) { load(Kind::Interstitial, unit); }
bool ScriptedAdNetwork::isInterstitialReady(const std::string& unit) const { return m_ready.count(readyKey(false, unit)) > 0; }
void ScriptedAdNetwork::showInterstitial(const std::string& unit) { show(Kind::Interstitial, unit); }
void ScriptedAdNetwork::loadRewarded(const std::string& unit) { load(Kind::Rewarded, unit); }
bool ScriptedAdNetwork::isRewardedReady(const std::string& unit) const { return m_ready.count(readyKey(true, unit)) > 0; }
void ScriptedAdNetwork::showRewarded(const std::string& unit) { show(Kind::Rewarded, unit); }

void ScriptedAdNetwork::createBanner(const std::string& unit, BannerPosition position) {
    record("createBanner", unit);
    m_bannerPositions[unit] = position;
}

void ScriptedAdNetwork::setBannerBackgroundColor(const std::string& unit, glm::vec4 rgba) {
    record("setBannerBackgroundColor", unit);
    m_bannerColors[unit] = rgba;
}

void ScriptedAdNetwork::showBanner(const std::string& unit) {
    record("showBanner", unit);
    m_bannersVisible.insert(unit);
}

void ScriptedAdNetwork::hideBanner(const std::string& unit) {
    record("hideBanner", unit);
    m_bannersVisible.erase(unit);
}

void ScriptedAdNetwork::failNextLoads(const std::string& unit, int times, int errorCode) {
    // Replaces what is left of an earlier script instead of adding to it; `times` of 0 cancels it.
    m_failures[unit] = {times, errorCode};
}

void ScriptedAdNetwork::closeAd(const std::string& unit) {
    auto it = m_showing.find(unit);
    if (it == m_showing.end()) return;
    const bool rewarded = it->second == Kind::Rewarded;
    m_showing.erase(it);
    post([this, rewarded, unit] { emitHidden(rewarded, unit); });
}

void ScriptedAdNetwork::grantReward(const std::string& unit, const std::string& label, int amount) {
    // Does not check that the unit is showing. Events arrive in the order they were posted, so a
    // reward meant to precede the hidden event is granted before closeAd.
    post([this, unit, label, amount] { events().rewardReceived.emit(unit, label, amount); });
}

BannerPosition ScriptedAdNetwork::bannerPosition(const std::string& unit) const {
    auto it = m_bannerPositions.find(unit);
    // A banner never created reads the same as one created at TopLeft; count("createBanner", unit)
    // tells them apart.
    return it == m_bannerPositions.end() ? BannerPosition::TopLeft : it->second;
}

glm::vec4 ScriptedAdNetwork::bannerColor(const std::string& unit) const {
    auto it = m_bannerColors.find(unit);
    return it == m_bannerColors.end() ? glm::vec4(0.0f) : it->second;
}

void ScriptedSplashSdk::showSplash(const std::string& appId) {
    ++m_calls;
    // The first call's id is kept. Three calls give calls() of 3 and shown() of 1.
    if (!m_setUp) {
        m_setUp = true;
        m_appId = appId;
    }
    if (m_shown == 0) ++m_shown;
}

}  // namespace host
