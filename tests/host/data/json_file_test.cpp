/*
 * Checks how JSON text becomes values and how mistakes in it are reported. Text from a string or a
 * file is parsed into a JsonFile, which holds either a value or a one-line error with file, line
 * and column. A JsonView then walks that value and adds wrong kinds to a JsonErrors list shared by
 * the views made from it, using the kept text to find each place. The finder and the nesting
 * counter under that are also tested alone, on raw text. Messages are compared whole, so a change
 * of wording or column fails here.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "host/data/json_file.h"
#include "host/data/json_text.h"

namespace {

using host::JsonErrors;
using host::JsonFile;
using host::JsonView;
using host::parseJsonText;

TEST(JsonFile, ParseFailuresNameLineAndColumnAndNeverThrow) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"6e666", "f.json:1:1: not valid JSON: number overflow parsing '6e666'"},
        {"{\"a\": [1,\n   -6e666]}", "f.json:2:4: not valid JSON: number overflow parsing '-6e666'"},
        {"{\"a\": 1,}", "f.json:1:9: not valid JSON: syntax error while parsing object key - unexpected '}'; "
                        "expected string literal"},
        {"", "f.json:1:1: not valid JSON: syntax error while parsing value - unexpected end of input; "
             "expected '[', '{', or a literal"},
        {"\"\xff\"", "f.json:1:2: not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 "
                     "byte; last read: '\"\xff'"},
        {std::string(201, '[') + std::string(201, ']'), "f.json:1:201: lists and objects nest deeper than 200"},
    };
    for (const Case& c : cases) {
        const JsonFile f = parseJsonText(c.text, "f.json");
        EXPECT_FALSE(f.value) << c.text;
        EXPECT_EQ(f.error, c.error);
    }
    // Exactly 200 levels still parse; together with the 201 case above this pins the limit from
    // both sides.
    EXPECT_TRUE(parseJsonText(std::string(200, '[') + std::string(200, ']'), "f.json").value) << "200 levels are fine";
    EXPECT_TRUE(parseJsonText("// a note\n{\"a\": /* inline */ 1}", "f.json").value) << "comments are allowed";

    // The first argument is the path that is opened, the second the name used in messages.
    const JsonFile missing = host::readJsonFile("/nonexistent/x.json", "x.json");
    EXPECT_FALSE(missing.value);
    EXPECT_EQ(missing.error, "x.json: cannot be read");
}

// The text finder agrees with the parser on which value a pointer names.
TEST(JsonText, PointersFindTheirValueInTheText) {
    const std::string text =
        "// about the file\n"
        "{ \"a\": /* the list */ [1, {\"b/c\": 2, \"t~\": \"x\\\"y\"}],\n"
        "  \"\\u00e9\": true,\n"
        "  \"a\": [7, 8, {\"q\": null}] }";
    struct Case {
        const char* pointer;
        std::optional<std::string> startsWith;  // the text at the value found
    };
    // The root pointer skips the leading comment and lands on the brace. Since the second "a"
    // wins, "/a/1" is 8 and not the object in the first list. "/a/3" is one past the end, "/a/01"
    // is no index because of its leading zero, and "a" lacks the slash a pointer must start with.
    const Case cases[] = {
        {"", "{ \"a\""},
        {"/a", "[7, 8"},  // a key written twice: its last value, as the parser keeps it
        {"/a/2/q", "null"},
        {"/a/1", "8"},
        {"/\xc3\xa9", "true"},  // "é" written as an escape
        {"/a/3", std::nullopt},
        {"/a/01", std::nullopt},
        {"/nope", std::nullopt},
        {"a", std::nullopt},
    };
    // The parser has to accept the text first, or agreement with it would mean nothing.
    ASSERT_TRUE(parseJsonText(text, "t").value);
    for (const Case& c : cases) {
        const auto spot = host::findJsonValue(text, c.pointer);
        // This must be an ASSERT: the lines below read startsWith whenever a spot was found.
        ASSERT_EQ(spot.has_value(), c.startsWith.has_value()) << c.pointer;
        if (spot) {
            EXPECT_EQ(text.substr(spot->value, c.startsWith->size()), *c.startsWith) << c.pointer;
        }
    }
    const std::string escaped = "{\"b/c\": [{\"t~\": 5}]}";
    // In a pointer "~1" stands for "/" and "~0" for "~", so this walks to key "b/c", item 0, key
    // "t~".
    const auto spot = host::findJsonValue(escaped, "/b~1c/0/t~0");
    ASSERT_TRUE(spot);
    EXPECT_EQ(escaped.substr(spot->value, 1), "5");
    // The key's offset is that of its opening quote, so four characters cover the quoted name.
    EXPECT_EQ(escaped.substr(*spot->key, 4), "\"t~\"");
}

TEST(JsonView, WrongKindsBecomeErrorsAtTheirPlaceAndMissingValuesAreSilent) {
    const JsonFile f = parseJsonText("{\n  \"name\": 5,\n  \"web\": {\"side\": 4.5, \"big\": 1e300, \"on\": \"yes\"}\n}", "s.json");
    ASSERT_TRUE(f.value) << f.error;
    // The views reached from root report into this one list, in the order of the calls below.
    JsonErrors errors;
    const JsonView root(f, errors);
    EXPECT_FALSE(root["name"].text());
    EXPECT_FALSE(root["web"]["side"].wholeNumber(16, 100));
    // 1e300 fits no built-in integer type, so it has to be turned down as out of range and not
    // converted first.
    EXPECT_FALSE(root["web"]["big"].wholeNumber(0, 10));
    EXPECT_FALSE(root["web"]["on"].boolean());
    EXPECT_FALSE(root["web"]["side"]["deeper"].number()) << "a member of a number is just missing";
    EXPECT_FALSE(root["absent"].text());
    EXPECT_FALSE(root["name"].expectList());
    EXPECT_EQ(root["web"]["side"].number(0, 5), 4.5);
    // A missing value has no place of its own in the text, so the error takes the place of the
    // object around it, 3:10, but keeps the full pointer.
    root["web"]["missing"].fail("needs a value");

    std::vector<std::string> lines;
    for (const auto& e : errors) lines.push_back(e.line());
    // Nine reads and one fail() leave six lines: the two missing values and the number 4.5 within
    // 0 to 5 add none.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "s.json:2:11: /name: expected a text, got 5",
                         "s.json:3:19: /web/side: expected a whole number from 16 to 100, got 4.5",
                         "s.json:3:31: /web/big: expected a whole number from 0 to 10, got 1e+300",
                         "s.json:3:44: /web/on: expected true or false, got \"yes\"",
                         "s.json:2:11: /name: expected a list, got 5",
                         "s.json:3:10: /web/missing: needs a value",  // at the enclosing object
                     }));
}

// A value the scene builder holds by address tells the same pointer and place as the value
// reached by walking to it.
TEST(JsonView, ValueHeldByAddressNamesItsPointerAndPlace) {
    // The keys "b/c", "t~" and "" are the awkward ones: two need escaping in a pointer and the
    // last gives an empty step.
    const JsonFile f = parseJsonText("{\"a\": [1, {\"b/c\": [true, {\"t~\": \"x\"}]}],\n \"\": {\"k\": null}, \"z\": 2}", "p.json");
    ASSERT_TRUE(f.value) << f.error;
    JsonErrors errors;
    const JsonView root(f, errors);
    const JsonView walked[] = {root,          root["a"],         root["a"][0],          root["a"][1]["b/c"][1]["t~"],
                               root[""]["k"], root["a"][1]["b/c"], root["z"]};
    for (const JsonView& w : walked) {
        // This view is given just the value's address inside the file, so pointer and place have
        // to be worked out from that. The value must therefore belong to f and not be a copy.
        const JsonView held(f, w.json(), errors);
        EXPECT_EQ(held.pointer(), w.pointer());
        EXPECT_EQ(held.where(), w.where()) << w.pointer();
        EXPECT_EQ(held.whereKey(), w.whereKey()) << w.pointer();
        (void)held.text();
        (void)w.text();
        // Reading an object, list or number as text adds one error through each view, held first
        // and then walked, so the last two lines must be alike. Strings read without error and are
        // left out.
        if (!w.json().is_string()) {
            ASSERT_GE(errors.size(), 2u);
            EXPECT_EQ(errors[errors.size() - 2].line(), errors.back().line());
        }
    }
    EXPECT_EQ(JsonView(f, root["a"][1]["b/c"][1]["t~"].json(), errors).pointer(), "/a/1/b~1c/1/t~0");
}

// Files are read whole, whatever their size; what cannot be read says so.
TEST(JsonFile, FilesAreReadWholeFromDisk) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "reefguard_json_file_test";
    std::filesystem::create_directories(dir);
    const auto write = [&](const char* name, const std::string& text) {
        // Binary mode keeps the bytes as given, which the comparison with the text read back
        // relies on. The temporary stream closes at the end of this statement, so the file is
        // complete before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    };
    // The list comes to 128,908 bytes with its byte order mark and comment, so a reader that
    // stopped after one small buffer would be caught.
    std::string big = "\xEF\xBB\xBF// a long list\n[";
    for (int i = 0; i < 20000; ++i) big += (i ? ", " : "") + std::to_string(i);
    big += "]";
    const JsonFile read = host::readJsonFile(write("big.json", big), "big.json");
    ASSERT_TRUE(read.value) << read.error;
    // The kept text includes the byte order mark, so offsets into it match the file.
    EXPECT_EQ(read.text, big);
    EXPECT_EQ(read.value->size(), 20000u);
    EXPECT_EQ(read.value->back(), 19999);

    EXPECT_EQ(host::readJsonFile(write("empty.json", ""), "empty.json").error, parseJsonText("", "empty.json").error);
    // A folder opens but reads as nothing.
    EXPECT_EQ(host::readJsonFile(dir, "dir").error, parseJsonText("", "dir").error);
    std::filesystem::remove_all(dir);
}

TEST(JsonText, NestingIsCountedOutsideStringsAndComments) {
    struct Case {
        std::string text;
        std::optional<std::size_t> past;  // offset of the first bracket past 2 levels
    };
    // Offsets count bytes from 0, so the three-byte mark before "[[[" puts the third bracket at 5.
    // In "]]][[[" the depth must not drop below zero, or the last bracket would not count as the
    // third level. The unfinished strings and comments must end the scan at the end of the text,
    // even right after a backslash.
    const Case cases[] = {
        {"[[[1]]]", 2},
        {"[[1], [2]]", std::nullopt},
        {"{\"a\": {\"b\": [0]}}", 12},
        {"[\"[[[\", [\"\\\"[[\"]]", std::nullopt},  // brackets in strings, past an escaped quote
        {"[// [[[\n[/* [[[ */ 1]]", std::nullopt},
        {"[[/* ]] */ [1]]]", 11},
        {"\xEF\xBB\xBF[[[", 5},
        {"]]][[[", 5},  // closing brackets without an opening one count for nothing
        {"[\"unterminated [[[", std::nullopt},
        {"[\"ends in \\", std::nullopt},
        {"[/* open [[[", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(host::findNestingPast(c.text, 2), c.past) << c.text;
}

TEST(JsonView, LongValuesAreCutInMessages) {
    const nlohmann::json big = nlohmann::json::array({std::string(100, 'x')});
    const std::string shown = host::jsonForMessage(big);
    // The value prints as 104 characters, the 100 letters plus quotes and brackets; it is cut to
    // 60 and "..." is added, which makes 63.
    EXPECT_EQ(shown.size(), 63u);
    EXPECT_EQ(shown.substr(60), "...");
    // The two-byte letter follows the opening quote, so a cut at 2 bytes would split it. The cut
    // moves back to 1 byte and leaves the quote alone.
    EXPECT_EQ(host::jsonForMessage(nlohmann::json("\xc3\xa9"), 2), "\"...") << "never half a character";
}

}  // namespace
