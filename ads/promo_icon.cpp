#include "ads/promo_icon.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/app/runtime.h"
#include "host/data/xml.h"
#include "host/reflect/type_info.h"
#include "host/scene/scene_object.h"
#include "host/ui/fade_group.h"
#include "host/util/log.h"
#include "host/web/web_fetch.h"

namespace game {

double PromoIcon::pickGame = 0.0;

namespace {

std::string promoServer() {
    const host::Runtime* runtime = host::Runtime::current();
    return runtime ? runtime->settings().promoServer : std::string();
}

void feedError(const std::string& what) { host::log("ICON feed error: " + what); }

// The longest feed fields the icon keeps, in bytes. A caption is a few words and an address
// fits any browser; a longer field is a broken feed, and would go into log lines and links.
constexpr std::size_t kMaxIdLength = 32;
constexpr std::size_t kMaxTextLength = 256;
constexpr std::size_t kMaxAddressLength = 2048;
// Feeds fetched again in a row for a picked game that is this game. The feed's own count
// bounds the round, but it is the feed's word: a count of 32767 would mean as many fetches.
constexpr int kMaxSelfRefetches = 8;

// The feed error for a field longer than `cap`, or empty.
std::string tooLong(const std::string& what, const std::string& value, std::size_t cap) {
    if (value.size() <= cap) return {};
    return what + " is " + std::to_string(value.size()) + " bytes long, more than " + std::to_string(cap);
}

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<std::int16_t> parseInt16(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > 32768) return std::nullopt;  // stops long digit strings before they overflow
    }
    if (negative) value = -value;
    if (value > 32767) return std::nullopt;
    return static_cast<std::int16_t>(value);
}

PromoIcon::PromoIcon() {
    const std::string server = promoServer();
    crossPromoXMLUrlAndroid = server + "/Int_Feat_Google.xml";
    crossPromoXMLUrlIOS = server + "/Int_Feat_Apple.xml";
    crossPromoXMLUrlWeb = crossPromoXMLUrlAndroid;
}

void PromoIcon::describe(host::TypeBuilder<PromoIcon>& t) {
    t.field("gameName", &PromoIcon::gameName);
    t.field("promoImage", &PromoIcon::promoImage);
    t.field("crossPromoXMLUrlAndroid", &PromoIcon::crossPromoXMLUrlAndroid);
    t.field("crossPromoXMLUrlIOS", &PromoIcon::crossPromoXMLUrlIOS);
    t.field("crossPromoXMLUrlWeb", &PromoIcon::crossPromoXMLUrlWeb);
    t.operation("goPromoGame", &PromoIcon::goPromoGame);
}

void PromoIcon::resetStatics() { pickGame = 0.0; }

void PromoIcon::onFirstFrame() {
    const std::string where = "PromoIcon on " + object().path();
    if (!object().getComponent<host::FadeGroup>()) host::log(where + " has no FadeGroup; it cannot hide itself");
    if (!promoImage) host::log(where + " has no promoImage; the thumbnail is not shown");
    if (!gameName) host::log(where + " has no gameName; the caption is not shown");
    m_selfMatchesInARow = 0;
    startRoutine(readFeed());
}

void PromoIcon::goPromoGame() {
    m_selfMatchesInARow = 0;
    runtime().urlOpener().open(link);
    startRoutine(readFeed());
}

const std::string& PromoIcon::feedAddress() const {
    switch (runtime().platform()) {
        case host::Platform::Android: return crossPromoXMLUrlAndroid;
        case host::Platform::IPhone: return crossPromoXMLUrlIOS;
        default: return crossPromoXMLUrlWeb;
    }
}

void PromoIcon::setVisible(bool visible) {
    host::FadeGroup* fade = object().getComponent<host::FadeGroup>();
    if (!fade) return;
    fade->alpha = visible ? 1.0f : 0.0f;
    // An icon nobody can see takes no taps; they reach whatever lies beneath it.
    fade->interactable = visible;
    fade->blocksPointer = visible;
}

host::Routine PromoIcon::readFeed() {
    setVisible(false);

    const std::string address = feedAddress();
    const std::shared_ptr<host::WebRequest> request = runtime().web().fetchText(address);
    co_await host::until(request);
    if (!request->error().empty()) {
        host::log("ICON ERROR: " + request->error());
        co_return;
    }

    const host::XmlDocument feed = host::XmlDocument::parse(request->text());
    if (!feed.ok()) {
        feedError("not XML: " + feed.error());
        co_return;
    }

    // A bad count stops the feed here, before the rotation moves on.
    for (const host::XmlElement& count : feed.select("games/count")) {
        const std::optional<std::string> id = count.attribute("id");
        if (!id) {
            feedError("a count element has no id");
            co_return;
        }
        if (const std::string problem = tooLong("a count id", *id, kMaxIdLength); !problem.empty()) {
            feedError(problem);
            co_return;
        }
        const std::optional<std::int16_t> value = parseInt16(*id);
        if (!value) {
            feedError("count id \"" + *id + "\" is not a 16-bit whole number");
            co_return;
        }
        countAds = *value;
    }

    pickGame = pickGame < countAds ? pickGame + 1 : 1;

    // A feed that turns out bad further down shows nothing, so the thumbnails it started go too.
    std::vector<std::uint64_t> thumbnails;
    const auto fail = [&](const std::string& what) {
        for (std::uint64_t id : thumbnails) stopRoutine(id);
        feedError(what);
    };
    for (const host::XmlElement& game : feed.select("games/game")) {
        const std::optional<std::string> id = game.attribute("id");
        if (!id) {
            fail("a game element has no id");
            co_return;
        }
        if (const std::string problem = tooLong("a game id", *id, kMaxIdLength); !problem.empty()) {
            fail(problem);
            co_return;
        }
        const std::optional<std::int16_t> number = parseInt16(*id);
        if (!number) {
            fail("game id \"" + *id + "\" is not a 16-bit whole number");
            co_return;
        }
        if (*number != pickGame) continue;

        const std::optional<host::XmlElement> text = game.child("promoText");
        const std::optional<host::XmlElement> thumb = game.child("thumbURL");
        const std::optional<host::XmlElement> target = game.child("Link");
        if (!text || !thumb || !target) {
            fail("game " + *id + " has no " + (!text ? "promoText" : !thumb ? "thumbURL" : "Link"));
            co_return;
        }
        std::string newText = text->innerText();
        std::string newThumb = thumb->innerText();
        std::string newLink = target->innerText();
        std::string problem = tooLong("game " + *id + " promoText", newText, kMaxTextLength);
        if (problem.empty()) problem = tooLong("game " + *id + " thumbURL", newThumb, kMaxAddressLength);
        if (problem.empty()) problem = tooLong("game " + *id + " Link", newLink, kMaxAddressLength);
        if (!problem.empty()) {
            fail(problem);
            co_return;
        }
        promoText = std::move(newText);
        thumbURL = std::move(newThumb);
        link = std::move(newLink);

        if (link.find(runtime().settings().applicationId) != std::string::npos) {
            host::log("ICON name matched");
            // After a whole round of this game (or a few feeds of it in a row, whatever round
            // the feed claims) the feed has no other game to offer.
            if (m_selfMatchesInARow >= std::min(countAds, kMaxSelfRefetches)) {
                host::log("ICON every game of the feed is this game; no icon until the next click");
                co_return;
            }
            ++m_selfMatchesInARow;
            startRoutine(readFeed());
            co_return;
        }
        m_selfMatchesInARow = 0;
        host::log("starting thumb setting : " + thumbURL);
        if (const std::uint64_t started = startRoutine(setThumb(address))) thumbnails.push_back(started);
    }
}

host::Routine PromoIcon::setThumb(std::string feedAddress) {
    // Thumbnails are named by the feed, so they resolve against its address: they never reach
    // a local file from a remote feed, nor leave a local feed's folder.
    const std::shared_ptr<host::WebRequest> request =
        runtime().web().fetchImage(thumbURL, host::WebSource::readFrom(feedAddress));
    co_await host::until(request);
    if (request->progress() != 1.0) {
        host::log("ICON thumb error: " + request->error());
        co_return;
    }
    if (host::RawImage* image = promoImage.get()) image->setTexture(request->texture());
    if (host::Text* caption = gameName.get()) caption->text = promoText;
    setVisible(true);
}

}  // namespace game
