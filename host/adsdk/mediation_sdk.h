#pragma once
// The ad-mediation SDK as the game sees it: ad units loaded, shown and reported by events.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "host/util/event.h"

namespace host {

class Gui;
class Input;

/// Where a banner sits; the numbers are a stored format (scene data keeps them as integers).
enum class BannerPosition { TopLeft = 0, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };

/// Events name the ad unit they concern; failures carry an error code, rewards a label and amount.
struct MediationEvents {
    Event<> initialized;
    Event<const std::string&> interstitialLoaded;
    Event<const std::string&, int> interstitialLoadFailed;
    Event<const std::string&, int> interstitialDisplayFailed;
    Event<const std::string&> interstitialHidden;
    Event<const std::string&> rewardedLoaded;
    Event<const std::string&, int> rewardedLoadFailed;
    Event<const std::string&, int> rewardedDisplayFailed;
    Event<const std::string&> rewardedDisplayed;
    Event<const std::string&> rewardedClicked;
    Event<const std::string&> rewardedHidden;
    Event<const std::string&, const std::string&, int> rewardReceived;
};

class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    virtual void setSdkKey(const std::string& key) = 0;
    virtual void initialize() = 0;

    virtual void loadInterstitial(const std::string& unit) = 0;
    [[nodiscard]] virtual bool isInterstitialReady(const std::string& unit) const = 0;
    virtual void showInterstitial(const std::string& unit) = 0;

    virtual void loadRewarded(const std::string& unit) = 0;
    [[nodiscard]] virtual bool isRewardedReady(const std::string& unit) const = 0;
    virtual void showRewarded(const std::string& unit) = 0;

    virtual void createBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void setBannerBackgroundColor(const std::string& unit, glm::vec4 rgba) = 0;
    virtual void showBanner(const std::string& unit) = 0;
    virtual void hideBanner(const std::string& unit) = 0;

    MediationEvents& events() { return m_events; }

    /// Once a frame after the components' GUI: a network that shows its ads in the game
    /// window draws them here (on top of everything) and takes their clicks.
    virtual void onGui(Gui& /*gui*/, const Input& /*input*/, float /*realDeltaSeconds*/) {}
    /// Whether an ad drawn in the game window lies under `screenPixels` (origin top left), so
    /// a press there is the ad's and never the game's.
    [[nodiscard]] virtual bool coversPointerAt(glm::vec2 /*screenPixels*/) const { return false; }

    /// Delivers the events queued since the last call; the frame loop calls it between
    /// frames, so handlers run on the main thread and never inside an SDK call.
    void dispatchEvents() {
        std::vector<std::function<void()>> due;
        due.swap(m_queued);
        for (auto& deliver : due) deliver();
    }

protected:
    /// Queues an event for the next dispatch.
    void post(std::function<void()> deliver) { m_queued.push_back(std::move(deliver)); }

    // The events that interstitial and rewarded units share, by kind (call inside post).
    void emitLoaded(bool rewarded, const std::string& unit) {
        rewarded ? m_events.rewardedLoaded.emit(unit) : m_events.interstitialLoaded.emit(unit);
    }
    void emitLoadFailed(bool rewarded, const std::string& unit, int code) {
        rewarded ? m_events.rewardedLoadFailed.emit(unit, code) : m_events.interstitialLoadFailed.emit(unit, code);
    }
    void emitDisplayFailed(bool rewarded, const std::string& unit, int code) {
        rewarded ? m_events.rewardedDisplayFailed.emit(unit, code) : m_events.interstitialDisplayFailed.emit(unit, code);
    }
    void emitHidden(bool rewarded, const std::string& unit) {
        rewarded ? m_events.rewardedHidden.emit(unit) : m_events.interstitialHidden.emit(unit);
    }

private:
    MediationEvents m_events;
    std::vector<std::function<void()>> m_queued;
};

/// The second network's SDK: one splash ad per application run.
class SplashSdk {
public:
    virtual ~SplashSdk() = default;
    /// Sets itself up with `appId` on the first call and shows its splash at most once per
    /// run; later calls do nothing.
    virtual void showSplash(const std::string& appId) = 0;
};

}  // namespace host
