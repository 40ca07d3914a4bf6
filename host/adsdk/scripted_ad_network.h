#pragma once
// An ad network whose outcomes a test (or a headless run) decides: it records every call,
// fills loads unless told to fail them, and reports events at the next dispatch.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/adsdk/mediation_sdk.h"

namespace host {

class ScriptedAdNetwork final : public MediationSdk {
public:
    struct Call {
        std::string what;  // "loadInterstitial", "showBanner", ...
        std::string unit;  // empty for calls without one
    };

    void setSdkKey(const std::string& key) override;
    void initialize() override;
    void loadInterstitial(const std::string& unit) override;
    [[nodiscard]] bool isInterstitialReady(const std::string& unit) const override;
    void showInterstitial(const std::string& unit) override;
    void loadRewarded(const std::string& unit) override;
    [[nodiscard]] bool isRewardedReady(const std::string& unit) const override;
    void showRewarded(const std::string& unit) override;
    void createBanner(const std::string& unit, BannerPosition position) override;
    void setBannerBackgroundColor(const std::string& unit, glm::vec4 rgba) override;
    void showBanner(const std::string& unit) override;
    void hideBanner(const std::string& unit) override;

    // ---- script ----
    /// The next `times` loads of `unit` fail with `errorCode`.
    void failNextLoads(const std::string& unit, int times, int errorCode = 204);
    /// Whether loads without a scripted failure fill (default true).
    void setFillLoads(bool fill) { m_fill = fill; }
    /// The player closes the ad of `unit` that is showing.
    void closeAd(const std::string& unit);
    /// The rewarded video of `unit` grants its reward.
    void grantReward(const std::string& unit, const std::string& label = "coins", int amount = 1);

    // ---- what happened ----
    [[nodiscard]] const std::vector<Call>& calls() const { return m_calls; }
    [[nodiscard]] int count(std::string_view what, std::string_view unit = {}) const;
    void clearCalls() { m_calls.clear(); }
    [[nodiscard]] bool isShowing(const std::string& unit) const { return m_showing.count(unit) > 0; }
    [[nodiscard]] bool bannerVisible(const std::string& unit) const { return m_bannersVisible.count(unit) > 0; }
    [[nodiscard]] const std::string& sdkKey() const { return m_key; }
    [[nodiscard]] BannerPosition bannerPosition(const std::string& unit) const;
    [[nodiscard]] glm::vec4 bannerColor(const std::string& unit) const;

private:
    enum class Kind { Interstitial, Rewarded };
    void record(std::string what, std::string unit = {});
    void load(Kind kind, const std::string& unit);
    void show(Kind kind, const std::string& unit);

    std::vector<Call> m_calls;
    std::string m_key;
    bool m_fill = true;
    struct Failures {
        int times = 0;
        int code = 0;
    };
    std::map<std::string, Failures> m_failures;
    std::set<std::string> m_ready;  // "i:unit" / "r:unit"
    std::map<std::string, Kind> m_showing;
    std::set<std::string> m_bannersVisible;
    std::map<std::string, BannerPosition> m_bannerPositions;
    std::map<std::string, glm::vec4> m_bannerColors;
};

/// Splash SDK that records its calls and shows once per run.
class ScriptedSplashSdk final : public SplashSdk {
public:
    void showSplash(const std::string& appId) override;
    [[nodiscard]] int calls() const { return m_calls; }
    [[nodiscard]] int shown() const { return m_shown; }
    [[nodiscard]] const std::string& appId() const { return m_appId; }

private:
    int m_calls = 0;
    int m_shown = 0;
    bool m_setUp = false;
    std::string m_appId;
};

}  // namespace host
