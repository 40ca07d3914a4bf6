/*
 * Checks the logger from outside: what reaches sinks, standard error and a file after a given
 * series of calls. Tests that need a file share a fixture that owns one folder per test; others
 * collect lines in vectors through a sink. A pending fold is written when a log is destroyed, so
 * tests that depend on it keep the log in an inner block and read the results after it. The
 * current log and the time zone are process-wide, so the tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/util/log.h"

namespace {

namespace fs = std::filesystem;

// Keeps the newlines, so a test can compare the exact bytes of the file. A missing or empty file
// gives an empty string, not an error.
std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> readLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The folder carries the running test's name, so tests in this fixture don't share files. `file`
// is built from `dir` and must stay declared after it.
struct LogFile : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("reefguard-log-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::path file = dir / "reefguard.log";
    void SetUp() override {
        // Leftovers of an interrupted run would be appended to or rotated, and the exact contents
        // expected below would no longer match.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST(Log, ControlCharactersInOutsideTextAreEscapedSoALineStaysOneLine) {
    // The nul case passes its length, 3 + 1 + 4 = 8, because a plain literal would end at the nul.
    // The last row shows that bytes from 0x80 up pass through, so UTF-8 text stays readable.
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
    // The sink keeps a reference to `seen`, so the vector has to outlive the log. The callers get
    // this by declaring the vectors before the logs.
    const auto quietLog = [](std::vector<std::string>& seen) {
        auto log = std::make_unique<host::Log>();
        log->setEchoToStderr(false);
        log->addSink([&seen](std::string_view line) { seen.emplace_back(line); });
        return log;
    };
    // Starts from no installed log, whatever the test program had set up, and keeps the old
    // pointer to install again at the end.
    host::Log* const before = host::Log::setCurrent(nullptr);
    std::vector<std::string> outer, inner;
    auto outerLog = quietLog(outer);
    auto innerLog = quietLog(inner);

    ::testing::internal::CaptureStderr();
    // The fallback to standard error escapes the tab just as a log would, and ends the line
    // itself.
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
        // The first "Rock" is written as it is and the other 240 become one count, which is
        // written when "start" breaks the series. Sinks get 1 + 241 + 1 + 2 = 245 lines.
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
    // Has to come before openFile: opening alone is expected to move the 5001-byte file aside.
    log.setFileLimit(1000);
    ASSERT_TRUE(log.openFile(file));
    EXPECT_EQ(fs::file_size(dir / "reefguard.log.1"), 5001u);
    // Ten lines of 7 bytes, ninety of 8 and fifty of 9 make 1240 bytes, so the file must rotate
    // once more and replace the 5001-byte older file.
    for (int i = 0; i < 150; ++i) log.write("line " + std::to_string(i));  // about 1.2 kB
    EXPECT_LE(fs::file_size(file), 1000u);
    EXPECT_LE(fs::file_size(dir / "reefguard.log.1"), 1000u) << "the oldest run's log is gone";
    // The log is still open here, so a written line has to be in the file without waiting for the
    // close.
    EXPECT_NE(readAll(file).find("line 149\n"), std::string::npos);
}

TEST(Log, TimestampsAreLocalTimeToTheMillisecond) {
    using namespace std::chrono;
    const char* oldZone = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer getenv returned. The optional keeps an
    // unset TZ apart from an empty one.
    const std::optional<std::string> saved = oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
    setenv("TZ", "UTC", 1);
    tzset();
    const sys_days day = year(2026) / December / 24;
    EXPECT_EQ(host::logTimestamp(day + hours(4) + minutes(1) + seconds(2) + milliseconds(345)), "2026-12-24 04:01:02.345 ");
    EXPECT_EQ(host::logTimestamp(day + milliseconds(5)), "2026-12-24 00:00:00.005 ");
    // POSIX counts offsets west of Greenwich as positive, hence the minus for a zone to the east.
    // 00:45 UTC plus 5:30 gives 06:15.
    setenv("TZ", "IST-5:30", 1);  // five and a half hours east: a whole-hour mistake shows
    tzset();
    EXPECT_EQ(host::logTimestamp(day + minutes(45) + milliseconds(999)), "2026-12-24 06:15:00.999 ");
    if (saved) setenv("TZ", saved->c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

// The file is for a person: every line stamped, each run opened by a separator and its
// header. Tests and tools see the text alone, through the capture or a pipe.
TEST_F(LogFile, RunsInOneFileAreStampedAndToldApartWhileCaptureAndPipeGetTheTextAlone) {
    std::vector<std::string> captured;
    std::string piped;
    // The second round opens the same file again with a new log, so it must add to what the first
    // run left there.
    for (const char* run : {"first", "second"}) {
        ::testing::internal::CaptureStderr();  // a pipe, not a terminal
        {
            host::Log log;
            log.setTimestamps(true);
            log.addSink([&](std::string_view line) { captured.emplace_back(line); });
            ASSERT_TRUE(log.openFile(file));
            log.beginRun(std::string("header of the ") + run + " run");
            log.write("Rock");
            log.write("Rock");
            log.write(std::string(run) + " done");
        }
        // Read after the log is gone, so that anything written on closing is included.
        piped += ::testing::internal::GetCapturedStderr();
    }
    // Sinks get neither the header nor a fold: both "Rock" lines arrive as written.
    EXPECT_EQ(captured, (std::vector<std::string>{"Rock", "Rock", "first done", "Rock", "Rock", "second done"}));
    EXPECT_EQ(piped,
              "header of the first run\nRock\n\u2026 repeated 1 time\nfirst done\n"
              "header of the second run\nRock\n\u2026 repeated 1 time\nsecond done\n");

    // Group 1 is the stamp and group 2 the text. A line without a stamp, separator and fold lines
    // included, fails the match.
    const std::regex stamped(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}) (.*))");
    std::vector<std::string> texts;
    for (const std::string& line : readLines(file)) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(line, parts, stamped)) << line;
        texts.push_back(parts[2]);
    }
    const std::string separator(64, '-');
    EXPECT_EQ(texts, (std::vector<std::string>{separator, "header of the first run", "Rock", "\u2026 repeated 1 time",
                                               "first done", separator, "header of the second run", "Rock",
                                               "\u2026 repeated 1 time", "second done"}));
}

}  // namespace
