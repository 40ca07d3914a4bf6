// Where saves and the log go when no --data-dir is given: the user's data folder, whatever
// the environment holds, so an installed game never writes beside its read-only files.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/app/command_line.h"

namespace {

// Sets XDG_DATA_HOME and HOME for one test (nullopt: unset) and puts them back after.
class DataDirEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"XDG_DATA_HOME", "HOME"})
            if (const char* value = std::getenv(name)) m_saved.emplace_back(name, value);
            else m_saved.emplace_back(name, std::nullopt);
    }
    void TearDown() override {
        for (const auto& [name, value] : m_saved) set(name.c_str(), value);
    }
    static void set(const char* name, const std::optional<std::string>& value) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(DataDirEnvironment, FollowsTheXdgRules) {
    const passwd* entry = getpwuid(getuid());
    ASSERT_NE(entry, nullptr) << "this account has no passwd entry";
    const std::string account = entry->pw_dir;
    struct Case {
        std::optional<std::string> xdg, home;
        std::string expected;
    };
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/reefguard"},
        {std::nullopt, "/home/ann", "/home/ann/.local/share/reefguard"},
        {"", "/home/ann", "/home/ann/.local/share/reefguard"},
        // A relative XDG_DATA_HOME would put saves under whatever folder the game starts in.
        {"data", "/home/ann", "/home/ann/.local/share/reefguard"},
        {std::nullopt, std::nullopt, account + "/.local/share/reefguard"},
        {std::nullopt, "", account + "/.local/share/reefguard"},
    };
    for (const Case& c : cases) {
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(host::defaultDataDir().string(), c.expected)
            << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)") << " HOME=" << c.home.value_or("(unset)");
    }
}

}  // namespace
