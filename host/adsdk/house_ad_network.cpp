/*
 * Simulates an ad network inside the game's own window. A load request waits in m_loads, then
 * either marks its unit in m_ready or reports a failure; a show uses up that mark and fills
 * m_overlay, the one slot that interstitials, rewarded videos and the splash share. onGui() drives
 * all of this with real frame time: it finishes loads, advances the overlay, then draws banners
 * and the overlay on top. Outcomes reach the game as events handed to post(), with their values
 * copied into the closures. Settings are put in place by configure() on first use, before a load
 * or a splash depends on them.
 */
#include "host/adsdk/house_ad_network.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

#include "host/adsdk/close_button.h"
#include "host/data/json_file.h"
#include "host/input/input.h"
#include "host/ui/rect_transform.h"
#include "host/util/log.h"

namespace host {
namespace {

// The prefix keeps the two kinds apart when they share a unit name: a rewarded "main" is "r:main",
// an interstitial "main" is "i:main", so showing one does not use up the other.
std::string readyKey(bool rewarded, const std::string& unit) { return (rewarded ? "r:" : "i:") + unit; }

const glm::vec4 kSea{0.02f, 0.18f, 0.32f, 1.0f};
const glm::vec4 kFoam{0.85f, 0.95f, 1.0f, 1.0f};
const glm::vec4 kCoral{0.95f, 0.45f, 0.3f, 1.0f};
const glm::vec4 kDeep{0.0f, 0.08f, 0.16f, 0.85f};

// Forwards to the network rather than drawing anything itself, so the splash queues for the same
// overlay slot as the other full-screen ads and cannot overlap them.
class HouseSplash final : public SplashSdk {
public:
    explicit HouseSplash(HouseAdNetwork& network) : m_network(network) {}
    void showSplash(const std::string& appId) override { m_network.showSplash(appId); }

private:
    HouseAdNetwork& m_network;
};

// All four edges count as inside, unlike the banner test in coversPointerAt(), which leaves out
// the right and bottom edges.
bool inside(const ScreenRect& r, glm::vec2 p) {
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

}  // namespace

namespace {

// Each bad value keeps its default; the reason goes to `problems`, one line each. `errors`
// is the list `checked` records into.
HouseAdSettings readAdSettings(const JsonView& checked, const JsonErrors& errors, std::vector<std::string>* problems) {
    HouseAdSettings s;
    if (!checked.expectObject()) {
        // back() needs a recorded error, so this relies on a failed expectObject() having added
        // one to the same list.
        if (problems) problems->push_back(errors.back().line() + "; using the defaults");
        return s;
    }
    // Writes to the field only when a number in range was read, which is how a default survives.
    // The cast drops a fraction for whole-number fields, so 204.9 becomes 204. The limits passed
    // below also keep the cast defined: 1e9 fits an int, and 4294967295 is the largest 32-bit
    // seed.
    const auto number = [&](const char* key, auto& out, double low, double high) {
        if (const auto v = checked[key].number(low, high)) out = static_cast<std::remove_reference_t<decltype(out)>>(*v);
    };
    number("fillRate", s.fillRate, 0.0, 1.0);
    number("loadLatencySeconds", s.loadLatencySeconds, 0.0, 3600.0);
    number("loadErrorCode", s.loadErrorCode, -1e9, 1e9);
    number("failFirstLoads", s.failFirstLoads, 0.0, 1e9);
    number("rewardCountdownSeconds", s.rewardCountdownSeconds, 0.0, 3600.0);
    number("rewardAmount", s.rewardAmount, -1e9, 1e9);
    number("splashSeconds", s.splashSeconds, 0.0, 3600.0);
    number("closeAfterSeconds", s.closeAfterSeconds, 0.0, 3600.0);
    number("seed", s.seed, 0.0, 4294967295.0);
    if (const auto label = checked["rewardLabel"].text()) s.rewardLabel = *label;
    // A list with one bad name keeps the names that read.
    if (const JsonView names = checked["closeButtons"]; names.exists() && names.expectList()) {
        // Cleared only once the value is known to be a list, so a value of another kind leaves the
        // default in place, while an empty list does mean no named buttons.
        s.closeButtons.clear();
        for (const JsonView& name : names.items())
            if (const auto text = name.text()) s.closeButtons.push_back(*text);
    }
    if (problems)
        for (const JsonError& e : errors) problems->push_back(e.line() + "; keeping the default");
    return s;
}

}  // namespace

HouseAdSettings HouseAdSettings::fromJson(const nlohmann::json& json, std::vector<std::string>* problems) {
    JsonErrors errors;
    return readAdSettings(JsonView(json, "ad settings", errors), errors, problems);
}

// There are two levels of failure: a file with no usable JSON gives one log line and all defaults,
// while a file that parses logs a line for each bad value and keeps the good ones.
HouseAdSettings readHouseAdSettings(const std::filesystem::path& file) {
    const JsonFile json = readJsonFile(file);
    if (!json.value) {
        log(json.error + "; the house ad network uses its defaults");
        return {};
    }
    std::vector<std::string> problems;
    JsonErrors errors;
    HouseAdSettings settings = readAdSettings(JsonView(json, errors), errors, &problems);
    for (const std::string& line : problems) log(line);
    return settings;
}

// Members are initialised in the order the class declares them, so m_settings must stay declared
// before m_random for the seed to be read after the settings have been moved in.
HouseAdNetwork::HouseAdNetwork(HouseAdSettings settings)
    : m_configured(true), m_settings(std::move(settings)), m_random(m_settings.seed) {}

HouseAdNetwork::HouseAdNetwork(std::filesystem::path configFile) : m_configFile(std::move(configFile)) {}

// A file is read on first use rather than at construction, so its problems reach the game's log.
void HouseAdNetwork::configure() {
    if (m_configured) return;
    m_configured = true;
    if (m_configFile) m_settings = readHouseAdSettings(*m_configFile);
    // Seeded after the settings are in place, because the file may change the seed; draws made
    // before this would not follow it.
    m_random.seed(m_settings.seed);
}

std::unique_ptr<SplashSdk> HouseAdNetwork::makeSplashSdk() { return std::make_unique<HouseSplash>(*this); }

// ---- loads ----

void HouseAdNetwork::setSdkKey(const std::string& /*key*/) { configure(); }

void HouseAdNetwork::initialize() {
    configure();
    post([this] { events().initialized.emit(); });
}

// Drawn from the 32-bit generator output itself, which the language fixes, so every build
// fills the same loads for the same seed.
bool HouseAdNetwork::drawFills() {
    // The generator gives 0 to 4294967295, so dividing by 2 to the 32nd gives a draw from 0 up to
    // but not including 1. With the strict comparison below, a fill rate of 0 never fills and a
    // rate of 1 always does.
    const double draw = static_cast<double>(m_random()) / 4294967296.0;
    return draw < static_cast<double>(m_settings.fillRate);
}

void HouseAdNetwork::load(Kind kind, const std::string& unit) {
    configure();
    const bool forcedFailure = m_loadsStarted < m_settings.failFirstLoads;
    ++m_loadsStarted;
    // The draw stands first so that it is taken even for a forced failure. Swapped, the short
    // circuit would skip it, and changing failFirstLoads would shift the draws of the loads that
    // follow.
    const bool fills = drawFills() && !forcedFailure;
    m_loads.push_back({kind, unit, m_settings.loadLatencySeconds, fills});
}

// Counts down every pending load and settles those that have run out. A latency of 0 still waits
// for the next onGui(), so a load never settles inside the call that asked for it.
void HouseAdNetwork::finishLoads(float realDeltaSeconds) {
    std::vector<PendingLoad> due;
    for (PendingLoad& l : m_loads) {
        l.remaining -= realDeltaSeconds;
        if (l.remaining <= 0.0f) due.push_back(l);
    }
    // Uses the same test as the loop above, so exactly the loads copied into `due` are removed and
    // none is reported twice.
    std::erase_if(m_loads, [](const PendingLoad& l) { return l.remaining <= 0.0f; });
    for (const PendingLoad& l : due) {
        const bool rewarded = l.kind == Kind::Rewarded;
        const std::string unit = l.unit;
        if (l.fills) {
            post([this, rewarded, unit] {
                // Marked ready inside the posted closure, just before the loaded event, so a
                // listener that asks at once finds the ad ready. The set holds one mark per key:
                // two loads of one unit send two events but allow one show.
                m_ready.insert(readyKey(rewarded, unit));
                emitLoaded(rewarded, unit);
            });
        } else {
            const int code = m_settings.loadErrorCode;
            post([this, rewarded, unit, code] { emitLoadFailed(rewarded, unit, code); });
        }
    }
}

void HouseAdNetwork::loadInterstitial(const std::string& unit) { load(Kind::Interstitial, unit); }
bool HouseAdNetwork::isInterstitialReady(const std::string& unit) const { return m_ready.count(readyKey(false, unit)) > 0; }
void HouseAdNetwork::showInterstitial(const std::string& unit) { show(Kind::Interstitial, unit); }
void HouseAdNetwork::loadRewarded(const std::string& unit) { load(Kind::Rewarded, unit); }
bool HouseAdNetwork::isRewardedReady(const std::string& unit) const { return m_ready.count(readyKey(true, unit)) > 0; }
void HouseAdNetwork::showRewarded(const std::string& unit) { show(Kind::Rewarded, unit); }

// ---- full-screen ads ----

// One overlay at a time: a show while another ad covers the screen fails to display, and
// the loaded ad stays ready for a later show.
void HouseAdNetwork::show(Kind kind, const std::string& unit) {
    const bool rewarded = kind == Kind::Rewarded;
    int failure = 0;
    if (m_overlay.kind != Overlay::None) {
        failure = kAnotherAdShowing;
    } else if (m_ready.erase(readyKey(rewarded, unit)) == 0) {
        // The erase both checks and uses up the ad, so each show needs a fresh load. It runs only
        // when no overlay is up, which is what leaves the mark in place otherwise.
        failure = kNotReady;
    }
    if (failure != 0) {
        post([this, rewarded, unit, failure] { emitDisplayFailed(rewarded, unit, failure); });
        return;
    }
    m_overlay = {rewarded ? Overlay::Rewarded : Overlay::Interstitial, unit, 0.0f, false};
    // Only a rewarded video announces that it is displayed; an interstitial's one event after a
    // successful show is the hidden one from close().
    if (rewarded) post([this, unit] { events().rewardedDisplayed.emit(unit); });
}

void HouseAdNetwork::showSplash(const std::string& /*appId*/) {
    configure();
    m_splashAsked = true;
}

// Decides both whether a close request is honoured and whether the cross or the count is drawn, so
// the two cannot disagree. A rewarded video goes by the granted flag rather than the clock, so it
// cannot be closed before its reward is sent.
bool HouseAdNetwork::closable() const {
    switch (m_overlay.kind) {
        case Overlay::Interstitial:
        case Overlay::Splash: return m_overlay.elapsed >= m_settings.closeAfterSeconds;
        case Overlay::Rewarded: return m_overlay.rewarded;
        case Overlay::None: break;
    }
    return false;
}

// Reports only what the player asked for; callers must also check closable(), or Escape would end
// an ad during its countdown.
bool HouseAdNetwork::closeAsked(const Input& input, bool tappedClose) const {
    if (tappedClose || input.keyDown("escape")) return true;
    return std::any_of(m_settings.closeButtons.begin(), m_settings.closeButtons.end(),
                       [&](const std::string& name) { return input.buttonDown(name); });
}

void HouseAdNetwork::advanceOverlay(const Input& input, float realDeltaSeconds, float width, float height) {
    // A splash asked for while another ad is up waits here until the slot is free. m_splashShown
    // is never reset, so later requests have no effect.
    if (m_overlay.kind == Overlay::None && m_splashAsked && !m_splashShown) {
        m_splashShown = true;
        m_overlay = {Overlay::Splash, {}, 0.0f, false};
        return;  // its time starts with the frame it is first seen
    }
    if (m_overlay.kind == Overlay::None) return;
    m_overlay.elapsed += realDeltaSeconds;
    const bool tappedClose = input.pointerDown() && inside(closeButtonRect(width, height), input.pointerPosition());
    if (m_overlay.kind == Overlay::Splash) {
        // By default the splash can be closed from 2 seconds and ends by itself at 3. If
        // closeAfterSeconds is not shorter than splashSeconds, it ends before a close button is
        // ever drawn.
        if (m_overlay.elapsed >= m_settings.splashSeconds || (closable() && closeAsked(input, tappedClose))) close();
        return;
    }
    // Granted once, on the first frame that reaches the countdown: with 5 seconds, 4.98 plus a
    // frame of 0.03 gives 5.01. This comes before the close check, so a close on that same frame
    // works and the reward event is posted ahead of the hidden one.
    if (m_overlay.kind == Overlay::Rewarded && !m_overlay.rewarded &&
        m_overlay.elapsed >= m_settings.rewardCountdownSeconds) {
        m_overlay.rewarded = true;
        const std::string unit = m_overlay.unit;
        const std::string label = m_settings.rewardLabel;
        const int amount = m_settings.rewardAmount;
        post([this, unit, label, amount] { events().rewardReceived.emit(unit, label, amount); });
    }
    if (closable() && closeAsked(input, tappedClose)) {
        // A press on the button's place while it still counts down does nothing: it is neither a
        // close nor a click on the ad.
        close();
    } else if (m_overlay.kind == Overlay::Rewarded && input.pointerDown() && !tappedClose) {
        const std::string unit = m_overlay.unit;
        post([this, unit] { events().rewardedClicked.emit(unit); });
    }
}

void HouseAdNetwork::close() {
    // Kind and unit are copied out before the slot is cleared, and the slot is cleared before the
    // event is posted, so a listener can show the next ad without getting kAnotherAdShowing.
    const Overlay kind = m_overlay.kind;
    const std::string unit = m_overlay.unit;
    m_overlay = {};
    // A splash closed early ends as one whose time ran out: the splash SDK tells the game nothing.
    if (kind == Overlay::Splash) return;
    const bool rewarded = kind == Overlay::Rewarded;
    post([this, rewarded, unit] { emitHidden(rewarded, unit); });
}

// ---- banners ----

void HouseAdNetwork::createBanner(const std::string& unit, BannerPosition position) {
    // A new unit starts hidden with the default colour. Creating an existing one again only moves
    // it, keeping its colour and visibility.
    Banner& b = m_banners[unit];
    b.position = position;
}

void HouseAdNetwork::setBannerBackgroundColor(const std::string& unit, glm::vec4 rgba) {
    auto it = m_banners.find(unit);
    // A colour for a unit not yet created is dropped rather than remembered, so createBanner() has
    // to come first.
    if (it != m_banners.end()) it->second.color = rgba;
}

// A banner that was never created has no place on screen: showing it does nothing.
void HouseAdNetwork::showBanner(const std::string& unit) {
    auto it = m_banners.find(unit);
    if (it != m_banners.end()) it->second.visible = true;
}

void HouseAdNetwork::hideBanner(const std::string& unit) {
    auto it = m_banners.find(unit);
    if (it != m_banners.end()) it->second.visible = false;
}

ScreenRect HouseAdNetwork::bannerRect(BannerPosition position, float screenWidth, float screenHeight) {
    const float scale = referenceScale(screenWidth, screenHeight);
    const float w = std::min(screenWidth, 640.0f * scale);
    const float h = 64.0f * scale;
    // The arithmetic below depends on the enum's numeric order: 0 to 2 are the top row and 4 to 6
    // the bottom row, each from left to right. On a 1920 by 1080 screen at scale 1, position 5 is
    // column 1 and gives x 640, y 1016, 640 wide and 64 high.
    const int p = static_cast<int>(position);
    float x = 0.0f, y = 0.0f;
    if (position == BannerPosition::Centered) {
        x = (screenWidth - w) * 0.5f;
        y = (screenHeight - h) * 0.5f;
    } else {
        const int column = p >= 4 ? p - 4 : p;  // 0 left, 1 centre, 2 right
        x = column == 0 ? 0.0f : column == 1 ? (screenWidth - w) * 0.5f : screenWidth - w;
        y = p >= 4 ? screenHeight - h : 0.0f;
    }
    return {x, y, w, h};
}

// 96 reference pixels are about an eighth of the screen's height: some 9 mm on a phone
// 1080 pixels tall, a thumb's width.
ScreenRect HouseAdNetwork::closeButtonRect(float screenWidth, float screenHeight) {
    const float scale = referenceScale(screenWidth, screenHeight);
    const float side = 96.0f * scale;
    const float margin = 24.0f * scale;
    // At scale 1 on a screen 1920 wide this is x 1800 to 1896 and y 24 to 120. Drawing and tap
    // testing both use this rectangle.
    return {screenWidth - side - margin, margin, side, side};
}

// ---- drawing ----

void HouseAdNetwork::onGui(Gui& gui, const Input& input, float realDeltaSeconds) {
    configure();
    const auto width = static_cast<float>(gui.screenWidth());
    const auto height = static_cast<float>(gui.screenHeight());
    // Kept for coversPointerAt(), which is given no screen size. Until the first draw it is zero,
    // so banners have no width and cover nothing.
    m_screen = {width, height};
    finishLoads(realDeltaSeconds);
    // Advanced before drawing, so a press or a countdown that ends this frame shows in the same
    // frame.
    advanceOverlay(input, realDeltaSeconds, width, height);
    drawBanners(gui, width, height);
    drawOverlay(gui, width, height);
}

bool HouseAdNetwork::coversPointerAt(glm::vec2 at) const {
    if (m_overlay.kind != Overlay::None) return true;  // a full-screen ad takes every press
    for (const auto& [unit, banner] : m_banners) {
        if (!banner.visible) continue;
        const ScreenRect r = bannerRect(banner.position, m_screen.x, m_screen.y);
        if (at.x >= r.x && at.x < r.x + r.width && at.y >= r.y && at.y < r.y + r.height) return true;
    }
    return false;
}

void HouseAdNetwork::drawBanners(Gui& gui, float width, float height) const {
    for (const auto& [unit, banner] : m_banners) {
        if (!banner.visible) continue;
        const ScreenRect r = bannerRect(banner.position, width, height);
        gui.drawRect(r, banner.color);
        gui.drawText({r.x + r.height * 0.25f, r.y + r.height * 0.25f, r.width - r.height * 0.5f, r.height * 0.5f}, kTitle,
                     kFoam);
    }
}

void HouseAdNetwork::drawOverlay(Gui& gui, float width, float height) const {
    if (m_overlay.kind == Overlay::None) return;
    const float scale = referenceScale(width, height);
    gui.drawRect({0.0f, 0.0f, width, height}, kSea);
    gui.drawRect({0.0f, height * 0.62f, width, height * 0.06f}, kFoam);
    gui.drawText({width * 0.1f, height * 0.3f, width * 0.8f, 60.0f * scale}, kTitle, kFoam);
    std::string line;
    switch (m_overlay.kind) {
        case Overlay::Interstitial: line = "Out now: hunt the reef by boat and by bow"; break;
        case Overlay::Splash: line = "Loading the sea..."; break;
        case Overlay::Rewarded:
            if (m_overlay.rewarded) {
                line = "Reward granted: " + std::to_string(m_settings.rewardAmount) + " " + m_settings.rewardLabel;
            } else {
                const float left = std::max(0.0f, m_settings.rewardCountdownSeconds - m_overlay.elapsed);
                // Rounded up so that the count does not reach 0 before the reward is granted: 1.8
                // seconds left reads as 2.
                line = "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
            }
            break;
        case Overlay::None: break;
    }
    gui.drawText({width * 0.1f, height * 0.45f, width * 0.8f, 40.0f * scale}, line, kCoral);
    drawCloseButton(gui, width, height);
}

// Until the button shows, its place counts the whole seconds left inside a draining ring,
// so a player sees where to tap and when.
void HouseAdNetwork::drawCloseButton(Gui& gui, float width, float height) const {
    const ScreenRect box = closeButtonRect(width, height);
    if (closable()) {
        gui.drawRect(box, kCoral);
        for (const Stroke& stroke : closeCrossStrokes(box))
            for (const ScreenRect& square : strokeSquares(stroke)) gui.drawRect(square, kFoam);
        return;
    }
    // These must be the same limits closable() waits for, or the count would run out before or
    // after the cross appears.
    const float total = m_overlay.kind == Overlay::Rewarded ? m_settings.rewardCountdownSeconds : m_settings.closeAfterSeconds;
    const float left = std::max(0.0f, total - m_overlay.elapsed);
    gui.drawRect(box, kDeep);
    // The check on the total avoids dividing by zero. For a 5 second video at 3.2 seconds, 1.8 are
    // left: a fraction of 0.36 lights 9 of the 24 dots, and the digit reads 2.
    for (const ScreenRect& dot : countRingDots(total > 0.0f ? left / total : 0.0f, box)) gui.drawRect(dot, kCoral);
    for (const ScreenRect& bar : countDigitBars(static_cast<int>(std::ceil(left)), box)) gui.drawRect(bar, kFoam);
}

}  // namespace host
