#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/util/log.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct LogFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("reefguard-log-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::path file = dir / "reefguard.log";
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST(Log, ControlCharactersInOutsideTextAreEscapedSoALineStaysOneLine) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"ICON ERROR: bad\nforged line", "ICON ERROR: bad\\nforged line"},
        {"a\r\tb", "a\\r\\tb"},
        {"colour \x1b[31mred", "colour \\x1b[31mred"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"del\x7f", "del\\x7f"},
        {"caf\xc3\xa9 stays", "caf\xc3\xa9 stays"},
    };
    for (const auto& c : cases) EXPECT_EQ(host::escapeControlCharacters(c.in), c.out);

    host::Log log;
    log.setEchoToStderr(false);
    std::vector<std::string> seen;
    log.addSink([&](std::string_view line) { seen.emplace_back(line); });
    log.write("thumb: a\nb");
    EXPECT_EQ(seen, std::vector<std::string>{"thumb: a\\nb"});
}

// host::log reaches whichever log the owner of the run installed, and the one before comes
// back when that installation ends; with none, the line goes to standard error.
TEST(Log, HostLogWritesToTheInstalledLogAndNestedInstallationsUnwind) {
    const auto quietLog = [](std::vector<std::string>& seen) {
        auto log = std::make_unique<host::Log>();
        log->setEchoToStderr(false);
        log->addSink([&seen](std::string_view line) { seen.emplace_back(line); });
        return log;
    };
    host::Log* const before = host::Log::setCurrent(nullptr);
    std::vector<std::string> outer, inner;
    auto outerLog = quietLog(outer);
    auto innerLog = quietLog(inner);

    ::testing::internal::CaptureStderr();
    host::log("nobody\tlistens");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "nobody\\tlistens\n");
    {
        host::CurrentLog outerRun(*outerLog);
        host::log("one");
        {
            host::CurrentLog innerRun(*innerLog);
            EXPECT_EQ(host::Log::current(), innerLog.get());
            host::log("two");
        }
        host::log("three");
    }
    EXPECT_EQ(host::Log::current(), nullptr);
    EXPECT_EQ(outer, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(inner, std::vector<std::string>{"two"});
    host::Log::setCurrent(before);
}

TEST_F(LogFile, RepeatedLinesAreFoldedInTheFileButEverySinkSeesThemAll) {
    int sinkLines = 0;
    {
        host::Log log;
        log.setEchoToStderr(false);
        log.addSink([&](std::string_view) { ++sinkLines; });
        ASSERT_TRUE(log.openFile(file));
        log.write("start");
        for (int i = 0; i < 241; ++i) log.write("Rock");
        log.write("start");
        log.write("Rock");
        log.write("Rock");
    }  // the last fold is written when the log closes
    EXPECT_EQ(sinkLines, 245);
    EXPECT_EQ(readAll(file), "start\nRock\n\u2026 repeated 240 times\nstart\nRock\n\u2026 repeated 1 time\n");
}

TEST_F(LogFile, TheFileRotatesAtItsLimitAndKeepsOneOlderFile) {
    {
        std::ofstream big(file);
        big << std::string(5000, 'x') << '\n';  // an earlier run's log, already over the limit
    }
    host::Log log;
    log.setEchoToStderr(false);
    log.setFileLimit(1000);
    ASSERT_TRUE(log.openFile(file));
    EXPECT_EQ(fs::file_size(dir / "reefguard.log.1"), 5001u);
    for (int i = 0; i < 150; ++i) log.write("line " + std::to_string(i));  // about 1.2 kB
    EXPECT_LE(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(dir / "reefguard.log.1"), 1000u) << "the oldest run's log is gone";
    EXPECT_NE(readAll(file).find("line 149\n"), std::string::npos);
}

}  // namespace
