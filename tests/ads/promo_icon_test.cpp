/*
 * Tests an icon that fetches an XML feed, picks one game by a rotating number, loads its thumbnail
 * and then shows itself, while a click opens the game's link and fetches the feed again. IconRun
 * sets up the scene and serves the feed from a loopback server or the content folder; PlatformRun
 * builds a bare runtime for platforms the harness cannot play. Fetches run in real time beside the
 * stepped frames, so tests wait with stepUntil for the icon or a log line. Where something must
 * not happen, they step on for a while before they check. The rotation is shared by the icons of a
 * run, so cases build a fresh run.
 */
#include "ads/promo_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "host/testing/loopback_http_server.h"
#include "host/ui/fade_group.h"
#include "support/game_harness.h"

namespace {

using namespace std::chrono_literals;
using game::PromoIcon;
using host::testing::Harness;
using host::testing::HttpResponse;
using host::testing::LoopbackHttpServer;

// The application id of the shipped settings, which the harness copies in.
constexpr const char* kThisGame = "com.reefguard.game";

// The network runs in real time while the harness steps a fixed delta: each frame is
// followed by a short sleep. False when `done` still does not hold after `realTimeout`.
bool stepUntil(Harness& h, const std::function<bool()>& done, std::chrono::milliseconds realTimeout = 5000ms) {
    const auto deadline = std::chrono::steady_clock::now() + realTimeout;
    // The condition is tested before the first step, so one that already holds costs no frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        h.step();
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Frames for a stretch of real time: long enough for anything in flight on loopback to land.
void stepFor(Harness& h, std::chrono::milliseconds realTime) { (void)stepUntil(h, [] { return false; }, realTime); }

// Harness::logged matches a whole line; this helper is for lines that end in details a test does
// not fix. Searching backwards from position 0 can match at the start of the line and nowhere
// else.
bool loggedStartingWith(const Harness& h, const std::string& prefix) {
    return std::any_of(h.log().begin(), h.log().end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

int countStartingWith(const Harness& h, const std::string& prefix) {
    return static_cast<int>(
        std::count_if(h.log().begin(), h.log().end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// ---- feeds ----

struct Game {
    int id;
    std::string link;  // empty: the store page of "game<id>"
    std::string thumb;  // empty: "thumbs/<id>.png", next to the feed
};

// These ids differ from kThisGame, so a game that uses this link is not skipped as the running
// game.
std::string linkOf(int id) {
    return "https://store.example.com/store/apps/details?id=com.studio.game" + std::to_string(id);
}

// promoText empty: "Game <id>".
std::string gameXml(const Game& g, const std::string& promoText = "") {
    // Values go in unescaped. The nesting test relies on this to pass tags as promoText, and an &
    // in a link reaches the feed reader as it stands.
    const std::string id = std::to_string(g.id);
    return "<game id=\"" + id + "\"><promoText>" + (promoText.empty() ? "Game " + id : promoText) +
           "</promoText><thumbURL>" + (g.thumb.empty() ? "thumbs/" + id + ".png" : g.thumb) + "</thumbURL><Link>" +
           (g.link.empty() ? linkOf(g.id) : g.link) + "</Link></game>";
}

// count < 0: no count element.
std::string feedXml(int count, const std::vector<Game>& games) {
    std::string xml = "<?xml version=\"1.0\"?>\n<games>";
    // The count is written as given, whatever the number of games, so a test can make the two
    // disagree.
    if (count >= 0) xml += "<count id=\"" + std::to_string(count) + "\"/>";
    for (const Game& g : games) xml += gameXml(g);
    return xml + "</games>";
}

std::vector<Game> gamesUpTo(int n) {
    std::vector<Game> games;
    for (int id = 1; id <= n; ++id) games.push_back({id, "", ""});
    return games;
}

enum class FeedAt {
    Server,
    // content/promo/feed.xml, with its thumbnails beside it and a picture outside its folder.
    LocalFile,
};

// An icon in a small scene, its feed and thumbnails on a loopback server (or in the content
// folder). The server outlives the harness, so requests still in flight end with the run.
struct IconRun {
    explicit IconRun(FeedAt at = FeedAt::Server) : h(testsupport::gameOptions()), local(at == FeedAt::LocalFile) {
        const std::string png = testsupport::shippedContent("promo/thumbs/tide_runner.png");
        // The pictures for all five games are copies of one shipped file, so its width of 256 can
        // be expected whichever game is shown.
        for (int id = 1; id <= 5; ++id) {
            server.serveText("/thumbs/" + std::to_string(id) + ".png", png, "image/png");
            if (local) h.writeContent("promo/thumbs/" + std::to_string(id) + ".png", png);
        }
        // A real picture, so a thumbnail address that got out of the promo folder would load and
        // give a valid texture instead of failing for another reason.
        if (local) h.writeContent("secret.png", png);
        // The address goes into crossPromoXMLUrlWeb, the field a desktop run reads, and the
        // harness answers as the desktop.
        const std::string feed = local ? "file://" + feedFile().string() : server.url("/feed.xml");
        h.writeContent("scenes/Promo.json", R"({"objects": [{"name": "Icon",
            "components": [{"type": "FadeGroup"}, {"type": "PromoIcon", "gameName": "Caption#Text",
                            "promoImage": "Thumb#RawImage", "crossPromoXMLUrlWeb": ")" +
                                                feed + R"("}],
            "children": [{"name": "Thumb", "components": [{"type": "RawImage"}]},
                         {"name": "Caption", "components": [{"type": "Text"}]}]}]})");
    }

    std::filesystem::path feedFile() const { return h.contentDir() / "promo" / "feed.xml"; }
    // Call it before start() or click(), since those ask for the feed. Until the first call there
    // is no feed at all, which the pipe test uses to put a pipe in its place.
    void serveFeed(const std::string& xml) {
        if (local) h.writeContent("promo/feed.xml", xml);
        else server.serveText("/feed.xml", xml, "application/xml");
    }
    // The icon's first frame starts its feed.
    void start() { ASSERT_TRUE(h.loadScene("Promo")) << (h.log().empty() ? "" : h.log().back()); }

    PromoIcon& icon() { return *h.runtime().find("/Icon")->getComponent<PromoIcon>(); }
    float alpha() { return h.runtime().find("/Icon")->getComponent<host::FadeGroup>()->alpha; }
    const host::Text& caption() { return *h.runtime().find("/Icon/Caption")->getComponent<host::Text>(); }
    const host::RawImage& thumb() { return *h.runtime().find("/Icon/Thumb")->getComponent<host::RawImage>(); }
    // Returns at once if the icon is already visible. Waiting for the next game works because
    // click() hides the icon first; without that the old caption would be read.
    bool waitVisible() { return stepUntil(h, [this] { return alpha() == 1.0f; }); }
    void click() {
        // The handler opens the current link and asks for the feed again. That request is still
        // under way when the next line checks that the icon is hidden.
        ASSERT_TRUE(h.runtime().call(icon(), "goPromoGame"));
        EXPECT_EQ(alpha(), 0.0f) << "hidden as soon as the new feed is asked for";
    }
    int feedRequests() const { return server.requestCount("/feed.xml"); }

    // Members are destroyed in reverse order, so standing before h is what keeps the server up
    // until the harness is gone.
    LoopbackHttpServer server;
    Harness h;
    bool local;
};

TEST(PromoIcon, RotationAdvancesOneGamePerFeed) {
    struct Case {
        const char* what;
        std::vector<std::string> feeds;  // the feed served for each fetch: the start, then a click each
        std::vector<std::string> shown;
    };
    const std::string three = feedXml(3, gamesUpTo(3));
    // Two is the count, but the feed holds three games: the rotation follows the count and must
    // not reach Game 3. The uncounted feed holds five games, so a rotation that used the number of
    // entries would show Game 4.
    const std::string two = feedXml(2, gamesUpTo(3));
    const std::string uncounted = feedXml(-1, gamesUpTo(5));
    // The count starts at 3 and keeps its last value when a feed has none. In the third case the
    // first feed sets it to 2, so the picks are 1, 2 and then 1 again. In the last case the pick
    // stands at 3, and the next one, 4, is above the new count of 2, so it goes back to 1.
    const Case cases[] = {
        {"three games, five feeds", {three, three, three, three, three},
         {"Game 1", "Game 2", "Game 3", "Game 1", "Game 2"}},
        {"no count: the first three", {uncounted, uncounted, uncounted, uncounted},
         {"Game 1", "Game 2", "Game 3", "Game 1"}},
        {"no count: the last count read", {two, uncounted, uncounted}, {"Game 1", "Game 2", "Game 1"}},
        {"a smaller count starts over", {three, three, three, two}, {"Game 1", "Game 2", "Game 3", "Game 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconRun run;
        std::vector<std::string> shown;
        std::vector<std::string> expectedOpened;
        for (std::size_t i = 0; i < c.feeds.size(); ++i) {
            run.serveFeed(c.feeds[i]);
            if (i == 0) {
                run.start();
            } else {
                // Read before the click, which opens this link and then fetches a feed that
                // replaces it.
                expectedOpened.push_back(run.icon().link);
                run.click();
            }
            ASSERT_TRUE(run.waitVisible()) << "feed " << i + 1;
            shown.push_back(run.caption().text);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(run.h.opener().opened(), expectedOpened);
        EXPECT_TRUE(run.thumb().texture().valid());
        EXPECT_EQ(run.thumb().texture().width, 256);
    }
}

TEST(PromoIcon, ShownGameAndClickMatchTheFeedsEntry) {
    IconRun run;
    // Game 2 comes first, so showing Game 1 proves that the pick goes by id and not by position.
    // Game 1 also names the picture of another number, so the address must come from its own
    // entry.
    run.serveFeed(feedXml(3, {{2, "", ""}, {1, "https://example.com/one", "thumbs/3.png"}}));
    run.start();
    ASSERT_TRUE(run.waitVisible());
    EXPECT_EQ(run.caption().text, "Game 1");
    EXPECT_TRUE(run.h.logged("starting thumb setting : thumbs/3.png"));
    EXPECT_EQ(run.server.requestCount("/thumbs/3.png"), 1) << "relative to the feed's address";
    const host::FadeGroup& fade = *run.h.runtime().find("/Icon")->getComponent<host::FadeGroup>();
    EXPECT_TRUE(fade.interactable && fade.blocksPointer);

    run.click();
    EXPECT_EQ(run.h.opener().opened(), std::vector<std::string>{"https://example.com/one"});
    EXPECT_FALSE(fade.interactable || fade.blocksPointer) << "a hidden icon takes no taps";
}

TEST(PromoIcon, RotationIsSharedByIconsAcrossScenesAndStartsOverWithTheRun) {
    IconRun run;
    run.serveFeed(feedXml(3, gamesUpTo(3)));
    run.start();
    ASSERT_TRUE(run.waitVisible());
    run.click();
    ASSERT_TRUE(run.waitVisible());
    EXPECT_EQ(run.caption().text, "Game 2");

    // A new icon in a newly loaded scene goes on where the last one stopped.
    run.start();
    ASSERT_TRUE(run.waitVisible());
    EXPECT_EQ(run.caption().text, "Game 3");
    // The position is a static of the class, which is why a new icon in a new scene carries on
    // from it.
    EXPECT_EQ(PromoIcon::pickGame, 3.0);

    // The test process lives on through a restart, so a static would keep its value; the game has
    // to set the rotation back itself for a new run.
    run.h.restart();
    run.start();
    ASSERT_TRUE(run.waitVisible());
    EXPECT_EQ(run.caption().text, "Game 1");
}

TEST(PromoIcon, ThisGameIsSkippedByFetchingTheFeedAgain) {
    IconRun run;
    const std::string self = std::string("https://store.example.com/store/apps/details?id=") + kThisGame;
    // The second link carries a further parameter after the id, so comparing the end of the link
    // or the whole of it would miss the match.
    run.serveFeed(feedXml(3, {{1, self, ""}, {2, self + "&ref=icon", ""}, {3, "", ""}}));
    run.start();
    ASSERT_TRUE(run.waitVisible());
    EXPECT_EQ(run.caption().text, "Game 3");
    EXPECT_EQ(run.h.loggedCount("ICON name matched"), 2);
    // Picks 1 and 2 are this game and each costs a new fetch; pick 3 is shown. That makes three
    // fetches and two matches, and the click's round doubles both.
    EXPECT_EQ(run.feedRequests(), 3);
    EXPECT_FALSE(loggedStartingWith(run.h, "starting thumb setting : thumbs/1.png"));
    EXPECT_FALSE(loggedStartingWith(run.h, "starting thumb setting : thumbs/2.png"));

    // The next round skips both again and lands on the same game.
    run.click();
    ASSERT_TRUE(run.waitVisible());
    EXPECT_EQ(run.caption().text, "Game 3");
    EXPECT_EQ(run.h.loggedCount("ICON name matched"), 4);
    EXPECT_EQ(run.feedRequests(), 6);
}

// A round is the feed's count, but never more than a few fetches, whatever the feed says.
TEST(PromoIcon, AFeedOfOnlyThisGameStopsAfterOneRoundUntilTheNextClick) {
    struct Case {
        int count;
        int games;    // all of them this game
        int fetches;  // per start or click
    };
    // One fetch for the start or click, then as many refetches as the count, up to 8. A count of 3
    // gives 1 + 3 = 4, and 32767 gives 1 + 8 = 9.
    const Case cases[] = {{3, 3, 4}, {32767, 20, 9}};
    const std::string self = std::string("https://store.example.com/store/apps/details?id=") + kThisGame;
    const std::string stopped = "ICON every game of the feed is this game; no icon until the next click";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        IconRun run;
        std::vector<Game> games;
        // The second case makes two rounds of nine fetches, which pick ids 1 to 18. Twenty entries
        // keep each pick on an existing game, so every fetch ends in a match.
        for (int id = 1; id <= c.games; ++id) games.push_back({id, self, ""});
        run.serveFeed(feedXml(c.count, games));
        run.start();
        ASSERT_TRUE(stepUntil(run.h, [&] { return run.h.logged(stopped); }));
        // The stop line alone does not show that fetching ended; a further request would arrive
        // during these extra frames and raise the count.
        stepFor(run.h, 150ms);
        EXPECT_EQ(run.feedRequests(), c.fetches) << "the first fetch and the refetches";
        EXPECT_EQ(run.h.loggedCount("ICON name matched"), c.fetches);
        EXPECT_EQ(run.alpha(), 0.0f);

        run.click();
        ASSERT_TRUE(stepUntil(run.h, [&] { return run.h.loggedCount(stopped) == 2; }));
        stepFor(run.h, 150ms);
        EXPECT_EQ(run.feedRequests(), 2 * c.fetches);
        EXPECT_EQ(run.alpha(), 0.0f);
    }
}

TEST(PromoIcon, BadFeedIsLoggedAndLeavesNoIcon) {
    struct Case {
        const char* what;
        std::string feed;
        std::string logPrefix;
        // Tells whether the error came after the rotation moved on. XML and count errors are found
        // before the pick and leave it alone; errors in a game element are found after it, so the
        // next good feed shows Game 2.
        bool rotationAdvanced;
    };
    const std::string games = gameXml({1, "", ""}) + gameXml({2, "", ""});
    // The overlong values go past limits of 32 bytes for ids, 256 for promoText and 2048 for
    // addresses. The zeros in front of a count of 2 make 32 + 1 = 33 bytes, refused for length
    // although the number is small. For the thumbnail, the 13 bytes up to the question mark plus
    // 2036 make 2049. A bad game behind the picked one rejects the whole feed too.
    const Case cases[] = {
        {"not XML", "<games><count id=\"2\"></games", "ICON feed error: not XML: ", false},
        {"empty", "", "ICON feed error: not XML: ", false},
        {"count without id", "<games><count/>" + games + "</games>", "ICON feed error: a count element has no id",
         false},
        {"count out of range", "<games><count id=\"40000\"/>" + games + "</games>",
         "ICON feed error: count id \"40000\" is not a 16-bit whole number", false},
        {"count not a number", "<games><count id=\"x\"/>" + games + "</games>",
         "ICON feed error: count id \"x\" is not a 16-bit whole number", false},
        {"game without id", "<games><count id=\"2\"/><game/>" + games + "</games>",
         "ICON feed error: a game element has no id", true},
        {"game id out of range", "<games><count id=\"2\"/><game id=\"40000\"/>" + games + "</games>",
         "ICON feed error: game id \"40000\" is not a 16-bit whole number", true},
        {"game id not a number", "<games><count id=\"2\"/><game id=\"x\"/>" + games + "</games>",
         "ICON feed error: game id \"x\" is not a 16-bit whole number", true},
        {"picked game without Link",
         "<games><count id=\"2\"/><game id=\"1\"><promoText>Game 1</promoText><thumbURL>thumbs/1.png</thumbURL>"
         "<link>https://example.com</link></game></games>",
         "ICON feed error: game 1 has no Link", true},
        {"bad game after the picked one", "<games><count id=\"2\"/>" + games + "<game id=\"1.5\"/></games>",
         "ICON feed error: game id \"1.5\" is not a 16-bit whole number", true},
        {"count id too long", "<games><count id=\"" + std::string(32, '0') + "2\"/>" + games + "</games>",
         "ICON feed error: a count id is 33 bytes long, more than 32", false},
        {"game id too long",
         "<games><count id=\"2\"/><game id=\"" + std::string(39, '0') + "1\"/>" + games + "</games>",
         "ICON feed error: a game id is 40 bytes long, more than 32", true},
        {"picked promoText too long",
         "<games><count id=\"2\"/>" + gameXml({1, "", ""}, std::string(257, 'x')) + "</games>",
         "ICON feed error: game 1 promoText is 257 bytes long, more than 256", true},
        {"picked thumbURL too long",
         "<games><count id=\"2\"/>" + gameXml({1, "", "thumbs/1.png?" + std::string(2036, 'x')}) + "</games>",
         "ICON feed error: game 1 thumbURL is 2049 bytes long, more than 2048", true},
        {"picked Link too long",
         "<games><count id=\"2\"/>" + gameXml({1, linkOf(1) + "&" + std::string(2048 - linkOf(1).size(), 'x'), ""}) +
             "</games>",
         "ICON feed error: game 1 Link is 2049 bytes long, more than 2048", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconRun run;
        run.serveFeed(c.feed);
        run.start();
        ASSERT_TRUE(stepUntil(run.h, [&] { return loggedStartingWith(run.h, c.logPrefix); }));
        stepFor(run.h, 100ms);  // a thumbnail would have landed by now
        EXPECT_EQ(run.alpha(), 0.0f);
        EXPECT_EQ(run.caption().text, "");
        EXPECT_EQ(countStartingWith(run.h, "ICON feed error: "), 1);

        // A click must recover from a bad feed even though no icon is showing. With a count of 2,
        // the caption tells whether the failed feed used up a turn.
        run.serveFeed(feedXml(2, gamesUpTo(2)));
        run.click();
        ASSERT_TRUE(run.waitVisible());
        EXPECT_EQ(run.caption().text, c.rotationAdvanced ? "Game 2" : "Game 1");
    }
}

TEST(PromoIcon, FieldsUpToTheirLimitsAreKept) {
    IconRun run;
    const std::string text(256, 'T');
    // The part up to the question mark is 13 bytes, so the address is exactly 2048 long.
    const std::string thumb = "thumbs/1.png?" + std::string(2048 - 13, 'q');
    // The link from linkOf, one byte for the & and the filler add up to 2048, the longest that is
    // kept.
    const std::string link = linkOf(1) + "&" + std::string(2047 - linkOf(1).size(), 'l');
    // Thirty-one zeros and the 2 make an id of 32 bytes, which is still read as a count of 2.
    run.serveFeed("<games><count id=\"" + std::string(31, '0') + "2\"/>" + gameXml({1, link, thumb}, text) +
                  gameXml({2, "", ""}) + "</games>");
    run.start();
    ASSERT_TRUE(run.waitVisible()) << (run.h.log().empty() ? "" : run.h.log().back());
    EXPECT_EQ(run.caption().text, text);
    EXPECT_EQ(run.icon().thumbURL, thumb);
    run.click();
    EXPECT_EQ(run.h.opener().opened(), std::vector<std::string>{link});
    EXPECT_FALSE(loggedStartingWith(run.h, "ICON feed error: "));
}

TEST(PromoIcon, ADeeplyNestedFeedIsReadWithoutCrashing) {
    // 100,000 levels: 700 KB, well inside the size limit, far deeper than any stack.
    std::string nested;
    for (int i = 0; i < 100000; ++i) nested += "<b>";
    nested += "Rescue";
    for (int i = 0; i < 100000; ++i) nested += "</b>";
    IconRun run;
    // The limit on promoText applies to its text and not to the tags: 700,000 bytes of markup
    // leave the 11 bytes of "Reef Rescue", joined across the nested levels.
    run.serveFeed("<games><count id=\"2\"/>" + gameXml({1, "", ""}, "Reef " + nested) + "</games>");
    run.start();
    ASSERT_TRUE(run.waitVisible()) << (run.h.log().empty() ? "" : run.h.log().back());
    EXPECT_EQ(run.caption().text, "Reef Rescue");
}

TEST(PromoIcon, ALocalFeedsThumbnailsStayInItsFolder) {
    struct Case {
        std::string thumb;
        bool shown;
    };
    // What counts is where the address ends up, not whether it contains dots: the second one
    // leaves thumbs and returns, and is allowed. %2E%2E is two dots in percent encoding, so it has
    // to be refused like the plain form.
    const Case cases[] = {
        {"thumbs/2.png", true},
        {"./thumbs/../thumbs/2.png", true},
        {"../secret.png", false},
        {"thumbs/../../secret.png", false},
        {"%2E%2E/secret.png", false},
        {"<content>/secret.png", false},  // the absolute path of the run's content folder
    };
    const std::string content = "<content>";
    for (const Case& given : cases) {
        IconRun run(FeedAt::LocalFile);
        Case c = given;
        // The content folder is known once the run exists, so its path is filled in here, on a
        // copy because the table is const.
        if (c.thumb.rfind(content, 0) == 0) c.thumb.replace(0, content.size(), run.h.contentDir().string());
        SCOPED_TRACE(c.thumb);
        run.serveFeed(feedXml(3, {{1, "", c.thumb}}));
        run.start();
        if (c.shown) {
            ASSERT_TRUE(run.waitVisible()) << (run.h.log().empty() ? "" : run.h.log().back());
            EXPECT_EQ(run.thumb().texture().width, 256);
            continue;
        }
        ASSERT_TRUE(stepUntil(run.h, [&] { return loggedStartingWith(run.h, "ICON thumb error: "); }));
        // The message quotes the address as the feed wrote it, not the path it resolves to.
        EXPECT_TRUE(loggedStartingWith(run.h, "ICON thumb error: address not allowed: \"" + c.thumb + "\""))
            << run.h.log().back();
        stepFor(run.h, 50ms);
        EXPECT_EQ(run.alpha(), 0.0f);
        EXPECT_FALSE(run.thumb().texture().valid());
    }
}

TEST(PromoIcon, ALocalFeedThatIsAPipeGivesOneErrorWhileFramesGoOn) {
    IconRun run(FeedAt::LocalFile);
    std::filesystem::create_directories(run.feedFile().parent_path());
    // Opening a pipe for reading normally blocks until something opens it for writing, and nothing
    // does here. The feed reader has to notice the kind of file instead of waiting on it.
    ASSERT_EQ(::mkfifo(run.feedFile().c_str(), 0600), 0);
    run.start();
    ASSERT_TRUE(stepUntil(run.h, [&] { return loggedStartingWith(run.h, "ICON ERROR: "); }));
    EXPECT_NE(run.h.log().back().find("is a pipe, not a file"), std::string::npos) << run.h.log().back();
    // Ten more frames give a retry or a second message the chance to appear before the lines are
    // counted.
    run.h.step(10);
    EXPECT_EQ(countStartingWith(run.h, "ICON"), 1);
    EXPECT_EQ(run.alpha(), 0.0f);
}

TEST(PromoIcon, MissingThumbnailKeepsTheIconHiddenButTheClickStillWorks) {
    IconRun run;
    run.serveFeed(feedXml(3, {{1, "", "thumbs/missing.png"}}));
    run.start();
    ASSERT_TRUE(stepUntil(run.h, [&] { return loggedStartingWith(run.h, "ICON thumb error: "); }));
    EXPECT_EQ(run.alpha(), 0.0f);
    // The feed's values are in the icon's fields, but the caption stays empty because the display
    // is filled in together with the thumbnail.
    EXPECT_EQ(run.caption().text, "");
    EXPECT_EQ(run.icon().promoText, "Game 1");
    EXPECT_EQ(run.icon().thumbURL, "thumbs/missing.png");

    run.click();
    EXPECT_EQ(run.h.opener().opened(), std::vector<std::string>{linkOf(1)});
}

TEST(PromoIcon, DeadServerGivesOneErrorLineAndNoRetry) {
    IconRun run;
    // Stopped after the scene was written, so the icon holds a well-formed address where nothing
    // answers.
    run.server.stop();
    run.start();
    ASSERT_TRUE(stepUntil(run.h, [&] { return loggedStartingWith(run.h, "ICON ERROR: "); }));
    stepFor(run.h, 200ms);
    EXPECT_EQ(countStartingWith(run.h, "ICON ERROR: "), 1);
    // A whole-line match on the bare prefix would mean that the reason for the failure had been
    // left out.
    EXPECT_FALSE(run.h.logged("ICON ERROR: ")) << "the line carries the error text";
    EXPECT_EQ(countStartingWith(run.h, "ICON"), 1);
    EXPECT_EQ(run.alpha(), 0.0f);
}

TEST(PromoIcon, StalledOrOversizedFeedIsCutOffWhileFramesGoOn) {
    struct Case {
        const char* what;
        HttpResponse response;
    };
    // Starts from a good feed of well under 4096 bytes, so a failure comes from the stall or the
    // filler the case adds and not from the XML.
    const auto response = [](const std::function<void(HttpResponse&)>& set) {
        HttpResponse r;
        r.contentType = "application/xml";
        r.body = feedXml(3, gamesUpTo(3));
        set(r);
        return r;
    };
    const Case cases[] = {
        {"stalled after the headers", response([](HttpResponse& r) { r.stall = true; })},
        {"stalled in the body", response([](HttpResponse& r) {
             r.stall = true;
             r.bytesBeforeStall = 20;
         })},
        {"too large", response([](HttpResponse& r) { r.fillerBytes = 1u << 20; })},
        {"too large, size not announced", response([](HttpResponse& r) {
             r.fillerBytes = 1u << 20;
             // Without an announced length the size limit can be applied only while the body
             // arrives, not from the headers.
             r.announceLength = false;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconRun run;
        host::WebLimits limits;
        limits.connectTimeoutSeconds = 1.0;
        limits.totalTimeoutSeconds = 0.4;
        limits.maxBytes = 4096;
        // Must come before start(), since the first frame sends the request. The 0.4 second total
        // ends a stalled response well before the test's own deadline of 5 seconds.
        run.h.runtime().web().setLimits(limits);
        run.server.serve("/feed.xml", c.response);

        run.start();
        auto slowest = std::chrono::steady_clock::duration::zero();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // Written out instead of using stepUntil because the time of each step is measured,
        // without the sleep that follows it.
        while (!loggedStartingWith(run.h, "ICON ERROR: ") && std::chrono::steady_clock::now() < deadline) {
            const auto before = std::chrono::steady_clock::now();
            run.h.step();
            slowest = std::max(slowest, std::chrono::steady_clock::now() - before);
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(loggedStartingWith(run.h, "ICON ERROR: "));
        // The bound is a quarter of the 0.4 second timeout, so a frame that sat out a stalled
        // response would exceed it clearly.
        EXPECT_LT(slowest, 100ms) << "a frame waited on the network";
        EXPECT_EQ(run.alpha(), 0.0f);
        EXPECT_FALSE(loggedStartingWith(run.h, "starting thumb setting"));
    }
}

// A run as another build would be: the harness always answers as the desktop.
struct PlatformRun {
    PlatformRun(host::Platform platform, const std::string& promoServer) {
        // The process id separates test programs running at the same time, and the counter
        // separates runs within one program, so no two share a folder.
        static std::atomic<int> counter{0};
        root = std::filesystem::temp_directory_path() /
               ("reefguard-promo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(root / "content" / "config");
        // The stream is a temporary that closes at the end of this statement, so the settings are
        // complete on disk before the runtime is built.
        std::ofstream(root / "content" / "config" / "settings.json") << R"({"promoServer": ")" + promoServer + "\"}";
        host::RuntimeConfig config;
        config.dataDir = root / "data";
        config.contentDir = root / "content";
        config.registerTypes = app::registerGameTypes;
        config.logToStderr = false;
        // Records addresses instead of opening a browser on the machine that runs the tests.
        config.urlOpener = std::make_unique<host::RecordingUrlOpener>();
        config.platform = platform;
        runtime = std::make_unique<host::Runtime>(std::move(config));
    }
    ~PlatformRun() {
        // The runtime goes first because it may still write preferences to the data folder as it
        // ends. Removal takes an error code so that a failure does not throw out of the
        // destructor.
        runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path root;
    std::unique_ptr<host::Runtime> runtime;
};

TEST(PromoIcon, PlatformChoosesTheFeedAddress) {
    struct Case {
        host::Platform platform;
        bool overrideWeb;  // the scene sets crossPromoXMLUrlWeb
        const char* fetched;
    };
    // Android and IPhone ignore the web address even when the scene sets it. The desktops use it,
    // and without it the desktop case falls back to the feed that Android reads.
    const Case cases[] = {
        {host::Platform::Android, true, "/Int_Feat_Google.xml"},
        {host::Platform::IPhone, true, "/Int_Feat_Apple.xml"},
        {host::Platform::Desktop, true, "/web.xml"},
        {host::Platform::WindowsDesktop, true, "/web.xml"},
        {host::Platform::Desktop, false, "/Int_Feat_Google.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fetched);
        // Two cases fetch the same address, so the platform number is needed to tell which of them
        // failed.
        SCOPED_TRACE(static_cast<int>(c.platform));
        // No feed is served on purpose: the server counts requests by path, and that is all this
        // test looks at.
        LoopbackHttpServer server;
        PlatformRun run(c.platform, server.url(""));
        run.runtime->createObject("Icon").addComponent<PromoIcon>([&](PromoIcon& icon) {
            // Set while the component is being added, before the first frame picks the address and
            // sends the request.
            if (c.overrideWeb) icon.crossPromoXMLUrlWeb = server.url("/web.xml");
        });
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (server.requestCount(c.fetched) == 0 && std::chrono::steady_clock::now() < deadline) {
            run.runtime->frame(1.0f / 60.0f);
            std::this_thread::sleep_for(2ms);
        }
        EXPECT_EQ(server.requestCount(c.fetched), 1);
        for (const char* other : {"/Int_Feat_Google.xml", "/Int_Feat_Apple.xml", "/web.xml"}) {
            if (std::string(other) != c.fetched) {
                EXPECT_EQ(server.requestCount(other), 0) << other;
            }
        }
    }
}

TEST(PromoIcon, ShippedFeedShowsItsFirstGameFromContent) {
    Harness h(testsupport::gameOptions(true));
    host::SceneObject& icon = h.runtime().createObject("Icon");
    auto& fade = icon.addComponent<host::FadeGroup>();
    auto& caption = h.runtime().createObject("Caption", &icon).addComponent<host::Text>();
    auto& thumb = h.runtime().createObject("Thumb", &icon).addComponent<host::RawImage>();
    // Added last because its callback needs the caption and thumbnail, and the FadeGroup it drives
    // should already be on the object.
    icon.addComponent<PromoIcon>([&](PromoIcon& p) {
        p.gameName = host::Handle<host::Text>(&caption);
        p.promoImage = host::Handle<host::RawImage>(&thumb);
    });
    h.step();
    // After one frame the icon is hidden; it appears once the feed and its picture have both
    // arrived.
    EXPECT_EQ(fade.alpha, 0.0f);
    ASSERT_TRUE(stepUntil(h, [&] { return fade.alpha == 1.0f; })) << (h.log().empty() ? "" : h.log().back());
    EXPECT_EQ(caption.text, "Tide Runner");
    EXPECT_EQ(thumb.texture().width, 256);
}

TEST(PromoIcon, FeedIdsAreStrictSixteenBitNumbers) {
    struct Case {
        const char* text;
        std::optional<std::int16_t> value;
    };
    // Space around the number, one sign and leading zeros are accepted; an empty optional means
    // the text is refused. The range ends are tested from both sides: 32767 passes and 32768 does
    // not, -32768 passes and -32769 does not. Space inside the number, a second sign, hex,
    // exponents and digits outside ASCII are refused.
    const Case cases[] = {
        {"3", 3}, {" 12\t", 12}, {"+7", 7}, {"007", 7}, {"-0", 0}, {"-32768", -32768}, {"32767", 32767},
        {"32768", {}}, {"-32769", {}}, {"40000", {}}, {"99999999999999999999", {}},
        {"", {}}, {"  ", {}}, {"-", {}}, {"1.0", {}}, {"0x10", {}}, {"1 2", {}}, {"--1", {}}, {"+-1", {}},
        {"1e3", {}}, {"\u0663", {}},  // an Arabic-Indic three
    };
    for (const Case& c : cases) EXPECT_EQ(game::parseInt16(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
