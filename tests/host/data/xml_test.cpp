#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/data/xml.h"

namespace {

using host::XmlDocument;
using host::XmlElement;

const char* const kFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<games>
  <count id="2"/>
  <game id="1">
    <promoText>Reef <b>Rescue</b> &amp; more</promoText>
    <thumbURL><![CDATA[thumbs/a.png?x=1&y=2]]></thumbURL>
    <Link>https://store.example.com/a</Link>
  </game>
  <other><game id="9"/></other>
  <game id="2" ID="shouted">
    <link>lower case</link>
  </game>
</games>)";

std::vector<std::string> ids(const std::vector<XmlElement>& elements) {
    std::vector<std::string> out;
    for (const XmlElement& e : elements) out.push_back(e.attribute("id").value_or("-"));
    return out;
}

TEST(XmlDocument, PathsSelectElementsByExactNameInDocumentOrder) {
    const XmlDocument doc = XmlDocument::parse(kFeed);
    ASSERT_TRUE(doc.ok()) << doc.error();
    struct Case {
        std::string path;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"games/game", {"1", "2"}},
        {"games/count", {"2"}},
        {"games/other/game", {"9"}},
        {"games", {"-"}},
        {"Games/game", {}},
        {"game", {}},
        {"games/GAME", {}},
        {"", {}},
        {"/games/game", {}},
        {"games//game", {}},
        {"games/game/", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(doc.select(c.path)), c.ids) << '"' << c.path << '"';
    EXPECT_EQ(doc.select("games/game/promoText").size(), 1u);
}

TEST(XmlDocument, AttributesAndChildrenMatchWithCase) {
    const XmlDocument doc = XmlDocument::parse(kFeed);
    const std::vector<XmlElement> games = doc.select("games/game");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[1].name(), "game");
    EXPECT_EQ(games[1].attribute("id"), "2");
    EXPECT_EQ(games[1].attribute("ID"), "shouted");
    EXPECT_EQ(games[0].attribute("ID"), std::nullopt);
    EXPECT_EQ(games[0].attribute("missing"), std::nullopt);

    ASSERT_TRUE(games[0].child("Link"));
    EXPECT_EQ(games[0].child("Link")->innerText(), "https://store.example.com/a");
    EXPECT_FALSE(games[0].child("link"));
    EXPECT_FALSE(games[1].child("Link")) << "\"link\" is not \"Link\"";
    EXPECT_FALSE(doc.select("games").front().child("game/promoText")) << "a child is one name, not a path";
}

TEST(XmlDocument, InnerTextJoinsDescendantsEntitiesAndCdata) {
    const XmlDocument doc = XmlDocument::parse(kFeed);
    const XmlElement game = doc.select("games/game").front();
    EXPECT_EQ(game.child("promoText")->innerText(), "Reef Rescue & more");
    EXPECT_EQ(game.child("thumbURL")->innerText(), "thumbs/a.png?x=1&y=2");
    EXPECT_EQ(doc.select("games/count").front().innerText(), "");
}

TEST(XmlDocument, MalformedDocumentsSayWhatAndWhere) {
    const char* const bad[] = {
        "",
        "not xml at all",
        "<games><game id=\"1\"></games>",
        "<games><game id=1/></games>",
        "<games>",
        "<games></Games>",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        const XmlDocument doc = XmlDocument::parse(text);
        EXPECT_FALSE(doc.ok());
        EXPECT_NE(doc.error().find(" at offset "), std::string::npos) << doc.error();
        EXPECT_TRUE(doc.select("games/game").empty());
    }
    const XmlDocument mismatch = XmlDocument::parse("<games><game></games>");
    EXPECT_EQ(mismatch.error().substr(mismatch.error().find(" at offset ")), " at offset 15") << mismatch.error();
}

}  // namespace
