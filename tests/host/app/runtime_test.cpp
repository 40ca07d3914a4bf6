/*
 * Tests what outlives or surrounds a single run: preferences, the log, static state, command line
 * options and the settings file. The Runtime tests use the harness's restart() to end one run and
 * begin the next on the same data folder, then look at what came through. The command line test
 * calls the parser directly, and the settings test loads a file from a fresh harness for each
 * case.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/app/command_line.h"
#include "host/app/settings.h"
#include "host/testing/harness.h"

namespace {

using host::testing::Harness;
using host::testing::HarnessOptions;

TEST(Runtime, QuittingFlushesPendingPreferencesAndStartsANewRun) {
    // Static storage lets the lambda count without a capture. It is zeroed again below because the
    // value would otherwise carry over when the test is repeated in one process.
    static int resets = 0;
    HarnessOptions o;
    o.registerTypes = [](host::TypeRegistry& types) { types.addStaticReset([] { ++resets; }); };
    resets = 0;
    Harness h(o);
    EXPECT_EQ(resets, 1);
    h.runtime().preferences().setInt("unsaved", 7);  // no flush by the caller
    h.restart();
    EXPECT_EQ(resets, 2) << "statics reset with each new Runtime";
    EXPECT_EQ(h.runtime().preferences().getInt("unsaved", 0), 7);
}

TEST(Runtime, LogLinesReachTheCaptureAndTheLogFile) {
    Harness h;
    host::log("Game Over Fun");
    EXPECT_TRUE(h.logged("Game Over Fun"));
    // The file is read while the run is still going, so a line has to reach the disk when it is
    // logged, not when the runtime closes.
    std::ifstream file(h.dataDir() / "reefguard.log");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("Game Over Fun\n"), std::string::npos);
}

TEST(Runtime, ACorruptPreferenceFileStartsAnEmptyStoreWithALogLine) {
    Harness h;
    h.runtime().preferences().setInt("level", 4);
    const auto file = h.dataDir() / "preferences.sqlite";
    // This restart puts level 4 on disk before the file is overwritten. The log is cleared next,
    // so that its first line afterwards is about the corrupt file.
    h.restart();
    h.clearLog();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    h.restart();
    // The fallback of 1 differs from the stored 4, so getting 1 shows that the old value is gone.
    EXPECT_EQ(h.runtime().preferences().getInt("level", 1), 1);
    ASSERT_FALSE(h.log().empty());
    EXPECT_NE(h.log().front().find("preferences.sqlite"), std::string::npos) << h.log().front();
}

TEST(CommandLine, ReadsTheOptionsAndRejectsBadOnes) {
    host::CommandLine c;
    // parse() returns the error, if there is one, so false means success here.
    EXPECT_FALSE(host::CommandLine::parse({"--headless", "--scene", "GamePlay", "--frames", "10", "--data-dir", "/tmp/x"}, c));
    EXPECT_TRUE(c.headless);
    EXPECT_EQ(c.scene, "GamePlay");
    EXPECT_EQ(c.frames, 10);
    EXPECT_EQ(c.dataDir, "/tmp/x");
    // The first list spells out its type, which settles the element type for the bare braces after
    // it.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--frames"}, {"--frames", "ten"}, {"--frames", "2.5"},
                                                {"--delta", "0.5"}, {"--wat"}}) {
        host::CommandLine d;
        EXPECT_TRUE(host::CommandLine::parse(bad, d).has_value()) << bad.front();
    }
}

TEST(Settings, ReadTheFileOverTheDefaultsAndKeepDefaultsForBadValues) {
    struct Case {
        const char* file;
        const char* promoServer;  // empty: the content folder's promo/ as a file address
        double totalTimeout;
        bool logs;
    };
    // With only studioServer given, promoServer follows it, and trailing slashes are dropped. In
    // the fourth case the bad timeout falls back to 30 with a log line while the good promoServer
    // beside it is kept.
    const Case cases[] = {
        {"", "https://studio.example.com", 30.0, false},
        {R"({"studioServer": "https://s.test/"})", "https://s.test", 30.0, false},
        {R"({"promoServer": "promo", "web": {"totalTimeoutSeconds": 2.5}})", "", 2.5, false},
        {R"({"promoServer": "http://feeds.test/x/", "web": {"totalTimeoutSeconds": -1}})", "http://feeds.test/x", 30.0, true},
        {R"({"studioServer": 7})", "https://studio.example.com", 30.0, true},
        {R"([1, 2])", "https://studio.example.com", 30.0, true},
    };
    for (const Case& c : cases) {
        Harness h;
        if (*c.file) h.writeContent("config/settings.json", c.file);
        h.clearLog();
        const host::Settings s = host::Settings::load(h.contentDir());
        const std::string promo = *c.promoServer ? c.promoServer : "file://" + (h.contentDir() / "promo").lexically_normal().string();
        EXPECT_EQ(s.promoServer, promo) << c.file;
        EXPECT_DOUBLE_EQ(s.web.totalTimeoutSeconds, c.totalTimeout) << c.file;
        EXPECT_EQ(!h.log().empty(), c.logs) << c.file;
    }
}

}  // namespace
