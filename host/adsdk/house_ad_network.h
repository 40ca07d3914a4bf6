#pragma once
// The game's own ad network, shown in the game window: loads fill or fail after a latency,
// a banner strip sits at its position, interstitials and rewarded videos cover the screen
// with the game's own promotion, and a splash shows once per run. A full-screen ad counts
// down in its close button's place before the button shows. All timing is real time.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/adsdk/mediation_sdk.h"
#include "host/ui/gui.h"

namespace host {

struct HouseAdSettings {
    /// Chance, 0 to 1, that a load fills.
    float fillRate = 0.9f;
    /// Real seconds from a load request to its loaded or failed event.
    float loadLatencySeconds = 1.0f;
    /// The error code of a load that does not fill.
    int loadErrorCode = 204;
    /// This many loads fail first, whatever the fill rate (to watch the retries).
    int failFirstLoads = 0;
    /// Real seconds a rewarded video plays before it grants its reward and can be closed.
    float rewardCountdownSeconds = 5.0f;
    std::string rewardLabel = "coins";
    int rewardAmount = 1;
    float splashSeconds = 3.0f;
    /// Real seconds a splash or an interstitial counts down before its close button shows
    /// (0: at once). A rewarded video's button waits for its reward instead.
    float closeAfterSeconds = 2.0f;
    /// Named input buttons that close an ad whose close button shows, beside Escape and a tap
    /// on the button: the game's names, so the game's file says which of its buttons a pad's
    /// back button reaches.
    std::vector<std::string> closeButtons;
    /// Seeds the fill draws, so a run with the same settings fills the same loads.
    std::uint32_t seed = 1;

    /// The settings of a JSON object; a field left out keeps its default, and so does one of
    /// the wrong kind or out of range, with the reason added to `problems` (one per line).
    static HouseAdSettings fromJson(const nlohmann::json& json, std::vector<std::string>* problems = nullptr);
};

class HouseAdNetwork final : public MediationSdk {
public:
    /// The title on every ad.
    static constexpr const char* kTitle = "Reefguard - more sharks, more sea";
    /// Error codes of a show that cannot display.
    static constexpr int kNotReady = -1;
    static constexpr int kAnotherAdShowing = -2;

    explicit HouseAdNetwork(HouseAdSettings settings = {});
    /// Settings read from `configFile` at initialize(), when the log is up; a missing or bad
    /// file gives one log line and the defaults.
    explicit HouseAdNetwork(std::filesystem::path configFile);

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
    void onGui(Gui& gui, const Input& input, float realDeltaSeconds) override;
    [[nodiscard]] bool coversPointerAt(glm::vec2 screenPixels) const override;

    /// The splash SDK of this network: its splash is drawn in this network's onGui. It must
    /// not outlive the network.
    [[nodiscard]] std::unique_ptr<SplashSdk> makeSplashSdk();
    /// Shows the splash on the first call of the run; later calls do nothing.
    void showSplash(const std::string& appId);

    // ---- what a player sees ----
    enum class Overlay { None, Interstitial, Rewarded, Splash };
    [[nodiscard]] Overlay overlay() const { return m_overlay.kind; }
    [[nodiscard]] const HouseAdSettings& settings() const { return m_settings; }
    /// Where a banner strip or the close button sits on a screen of this size; the button is
    /// a thumb's width on a phone and scales with the screen.
    [[nodiscard]] static ScreenRect bannerRect(BannerPosition position, float screenWidth, float screenHeight);
    [[nodiscard]] static ScreenRect closeButtonRect(float screenWidth, float screenHeight);
    /// Whether the ad on screen shows its close button (rather than its count).
    [[nodiscard]] bool closable() const;

private:
    enum class Kind { Interstitial, Rewarded };
    struct PendingLoad {
        Kind kind;
        std::string unit;
        float remaining;
        bool fills;
    };
    struct Banner {
        BannerPosition position = BannerPosition::TopLeft;
        glm::vec4 color{0.0f, 0.0f, 0.0f, 1.0f};
        bool visible = false;
    };
    struct Showing {
        Overlay kind = Overlay::None;
        std::string unit;
        float elapsed = 0.0f;
        bool rewarded = false;  // the reward of this video was granted
    };

    void configure();
    void load(Kind kind, const std::string& unit);
    void show(Kind kind, const std::string& unit);
    void finishLoads(float realDeltaSeconds);
    void advanceOverlay(const Input& input, float realDeltaSeconds, float width, float height);
    void close();
    void drawBanners(Gui& gui, float width, float height) const;
    void drawOverlay(Gui& gui, float width, float height) const;
    void drawCloseButton(Gui& gui, float width, float height) const;
    [[nodiscard]] bool closeAsked(const Input& input, bool tappedClose) const;
    [[nodiscard]] bool drawFills();

    std::optional<std::filesystem::path> m_configFile;
    bool m_configured = false;
    HouseAdSettings m_settings;
    std::mt19937 m_random;
    int m_loadsStarted = 0;
    std::vector<PendingLoad> m_loads;
    std::set<std::string> m_ready;  // "i:unit" / "r:unit"
    std::map<std::string, Banner> m_banners;
    Showing m_overlay;
    glm::vec2 m_screen{0.0f};  // the window's size at the last draw
    bool m_splashAsked = false;  // once per run, shown as soon as no other ad covers the screen
    bool m_splashShown = false;
};

/// Reads the house network's settings file; a missing or bad one logs a line and gives the defaults.
[[nodiscard]] HouseAdSettings readHouseAdSettings(const std::filesystem::path& file);

}  // namespace host
