/*
 * Tests that the system opener refuses what is not a web address and hands an accepted one over
 * untouched. A fake xdg-open, placed first in PATH, records its arguments in a file, and the tests
 * read that file to see what was started and with what. Because the script runs in its own
 * process, a test waits for the file after an accepted address and deletes it before the next one.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "host/testing/harness.h"
#include "host/util/log.h"
#include "host/web/url_opener.h"

namespace {

namespace fs = std::filesystem;

// Puts a fake xdg-open first in PATH that writes the arguments it got, one a line, after
// their count. The real PATH comes back after the test.
class SystemUrlOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("reefguard-opener-" + std::to_string(::getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "bin");
        const fs::path script = m_dir / "bin" / "xdg-open";
        // The script writes to argv.part and then renames it, so argv.txt appears complete and a
        // poll can't read half of it. The stream is a temporary, closed at the end of the
        // statement, before the script can be run.
        std::ofstream(script) << "#!/bin/sh\n"
                                 "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '"
                              << (m_dir / "argv.part").string() << "'\n"
                              << "mv '" << (m_dir / "argv.part").string() << "' '" << argvFile().string() << "'\n";
        fs::permissions(script, fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        // Remembers whether PATH existed at all, so that TearDown can remove it again instead of
        // leaving it empty.
        m_hadPath = path != nullptr;
        if (path) m_oldPath = path;
        ::setenv("PATH", ((m_dir / "bin").string() + ":" + m_oldPath).c_str(), 1);
    }

    void TearDown() override {
        if (m_hadPath) ::setenv("PATH", m_oldPath.c_str(), 1);
        else ::unsetenv("PATH");
        fs::remove_all(m_dir);
    }

    fs::path argvFile() const { return m_dir / "argv.txt"; }
    fs::path marker() const { return m_dir / "marker"; }

    // What the fake opener wrote, once it has run; empty after five seconds without it.
    std::string waitForArguments() const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!fs::exists(argvFile()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::ifstream in(argvFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_dir;
    std::string m_oldPath;
    bool m_hadPath = false;
};

TEST_F(SystemUrlOpenerTest, OnlyWebAddressesAreOpened) {
    host::testing::Harness h;  // captures the log
    auto opener = host::makeSystemUrlOpener();
    // Besides other schemes, the rows cover a near miss (httpsx), a scheme with no host, no
    // scheme, nothing at all and a line break inside the address.
    const std::string refused[] = {
        "file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "data:text/html,hi", "mailto:a@example.com",
        "httpsx://example.com", "https://", "example.com/page", "", "https://example.com/a\nb",
    };
    for (const std::string& url : refused) {
        SCOPED_TRACE(url);
        h.clearLog();
        EXPECT_FALSE(opener->open(url));
        // The log shows the address escaped, so the row with a line break is expected as a single
        // line with \n spelled out.
        EXPECT_TRUE(h.logged("Refused to open \"" + host::escapeControlCharacters(url) +
                             "\": only http and https addresses are opened"));
        EXPECT_FALSE(fs::exists(argvFile())) << "xdg-open was started";
    }
}

TEST_F(SystemUrlOpenerTest, AnAddressReachesTheOpenerAsOneUnchangedArgumentWithoutAShell) {
    host::testing::Harness h;
    auto opener = host::makeSystemUrlOpener();
    const std::string mark = marker().string();
    // Run through a shell, these would create the marker file by way of a separator, a
    // substitution, a pipe, a background job or a redirection. The last one also shows that an
    // upper-case scheme is accepted and not rewritten.
    const std::string addresses[] = {
        "https://example.com/a;touch${IFS}" + mark,
        "https://example.com/$(touch " + mark + ")",
        "https://example.com/`touch " + mark + "`",
        "https://example.com/a|touch " + mark,
        "https://example.com/a&touch " + mark + "&",
        "HTTP://example.com/a b 'c' \"d\" > " + mark,
    };
    for (const std::string& url : addresses) {
        SCOPED_TRACE(url);
        // Without this, the wait would return at once with the arguments of the address before.
        fs::remove(argvFile());
        EXPECT_TRUE(opener->open(url));
        // The leading 1 is the argument count; an address split at its spaces would give a higher
        // one.
        EXPECT_EQ(waitForArguments(), "1\n" + url + "\n");
    }
    EXPECT_FALSE(fs::exists(marker())) << "a shell ran the address";

    // A feed's link laid out on its own line loses only the space around it.
    fs::remove(argvFile());
    EXPECT_TRUE(opener->open("\n    https://example.com/a b\n  "));
    EXPECT_EQ(waitForArguments(), "1\nhttps://example.com/a b\n");
}

}  // namespace
