/*
 * Runs XmlDocument through the steps a caller takes: parse() the text, check ok() or read error(),
 * then select() elements by path and read names, attributes, children and inner text from them.
 * Three of the tests share the sample feed kFeed; the others build their own text to reach
 * malformed input, extreme nesting and mixed content. Together they fix exact-case matching,
 * document order, and errors that carry a position.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/data/xml.h"

namespace {

using host::XmlDocument;
using host::XmlElement;

// Built from near misses: a game nested under other that games/game must not pick up, id beside ID
// on one element, Link in one game and link in the next. The promo text mixes a child element with
// an entity, and the CDATA holds a bare & that would be malformed outside it.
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

// Reduces a selection to its id attributes, in order. An element without one gives "-", so it
// still counts in the comparison instead of vanishing from the list.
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
    // A path starts at the root element's own name, so "game" alone finds nothing. Empty steps are
    // not skipped: a leading, doubled or trailing slash selects nothing rather than being tidied
    // away. "games" yields one "-" because the root has no id.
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
    // The path runs through both games, but only the first has a promoText, so one element comes
    // back.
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
        // A failed parse still leaves a document that can be queried; it just selects nothing.
        EXPECT_TRUE(doc.select("games/game").empty());
    }
    // The offset counts from zero and points at the name in the closing tag: <games> fills 0 to 6,
    // <game> 7 to 12, and </ 13 and 14, so the wrong name starts at 15.
    const XmlDocument mismatch = XmlDocument::parse("<games><game></games>");
    EXPECT_EQ(mismatch.error().substr(mismatch.error().find(" at offset ")), " at offset 15") << mismatch.error();
}

}  // namespace

namespace {

// `levels` elements, each inside the one before, with `inner` at the bottom.
std::string nested(int levels, const std::string& inner) {
    std::string text;
    // Seven characters a level: three for the opening tag and four for the closing one.
    text.reserve(static_cast<std::size_t>(levels) * 7 + inner.size());
    for (int i = 0; i < levels; ++i) text += "<b>";
    text += inner;
    for (int i = 0; i < levels; ++i) text += "</b>";
    return text;
}

TEST(XmlDocument, DeeplyNestedDocumentsAreReadWithoutRecursing) {
    // A million levels would overflow any stack one frame per level deep.
    constexpr int kLevels = 1000000;
    const XmlDocument doc = XmlDocument::parse("<games><game id=\"1\"><promoText>Reef " + nested(kLevels, "deep") +
                                               " end</promoText></game></games>");
    ASSERT_TRUE(doc.ok()) << doc.error();
    const XmlElement text = *doc.select("games/game").front().child("promoText");
    EXPECT_EQ(text.innerText(), "Reef deep end");
    EXPECT_EQ(doc.select("games").front().innerText(), "Reef deep end");
}

TEST(XmlDocument, InnerTextWalksSiblingsAndClimbsBackOutInOrder) {
    const XmlDocument doc =
        XmlDocument::parse("<r>1<a>2<b>3<c/>4</b><d><e>5</e></d>6</a><f/>7<g><h><i>8</i></h></g></r>");
    ASSERT_TRUE(doc.ok()) << doc.error();
    // Text before, between and after children must come out in reading order. After 3 and the
    // empty c the walk returns to b for 4, then goes down through d and e for 5 and back up to a
    // for 6.
    EXPECT_EQ(doc.select("r").front().innerText(), "12345678");
    EXPECT_EQ(doc.select("r/a").front().innerText(), "23456");
    EXPECT_EQ(doc.select("r/a/d").front().innerText(), "5");
    EXPECT_EQ(doc.select("r/f").front().innerText(), "");
}

}  // namespace
