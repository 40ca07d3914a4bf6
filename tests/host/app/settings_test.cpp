/*
 * Checks how the web limits in the settings file are validated, value by value. Each case writes
 * one file, loads it and compares three limits and the complete log. A rejected value keeps its
 * default and yields one line that gives the file, the position, the path, the accepted range and
 * what was found.
 */
#include <gtest/gtest.h>

#include "host/app/settings.h"
#include "host/testing/harness.h"

namespace {

// One bad value is one line and keeps its own default; the other values still count.
TEST(Settings, WebLimitsAreCheckedOneByOne) {
    struct Case {
        const char* file;
        int maxPictureSide;
        int maxRedirects;
        std::size_t maxBytes;
        const char* logged;  // null: no line
    };
    // The expected defaults come from a fresh WebLimits, so changing a default does not break the
    // cases.
    const host::WebLimits d;
    const Case cases[] = {
        {R"({"web": {"maxPictureSide": 512, "maxRedirects": 2}})", 512, 2, d.maxBytes, nullptr},
        {R"({"web": {"maxPictureSide": 15, "maxRedirects": 2}})", d.maxPictureSide, 2, d.maxBytes,
         "config/settings.json:1:28: /web/maxPictureSide: expected a whole number from 16 to 2147483647, got 15; keeping the default"},
        {R"({"web": {"maxPictureSide": 64.5}})", d.maxPictureSide, d.maxRedirects, d.maxBytes,
         "config/settings.json:1:28: /web/maxPictureSide: expected a whole number from 16 to 2147483647, got 64.5; keeping the default"},
        {R"({"web": {"maxBytes": 1e300, "maxPictureSide": 64}})", 64, d.maxRedirects, d.maxBytes,
         "config/settings.json:1:22: /web/maxBytes: expected a whole number from 1 to 1099511627776, got 1e+300; keeping the default"},
        {R"({"web": {"maxRedirects": "five"}})", d.maxPictureSide, d.maxRedirects, d.maxBytes,
         "config/settings.json:1:26: /web/maxRedirects: expected a whole number from 0 to 2147483647, got \"five\"; keeping the default"},
        {R"({"web": 5})", d.maxPictureSide, d.maxRedirects, d.maxBytes,
         "config/settings.json:1:9: /web: expected an object, got 5; keeping the default"},
    };
    for (const Case& c : cases) {
        host::testing::Harness h;
        h.writeContent("config/settings.json", c.file);
        h.clearLog();
        const host::Settings s = host::Settings::load(h.contentDir());
        EXPECT_EQ(s.web.maxPictureSide, c.maxPictureSide) << c.file;
        EXPECT_EQ(s.web.maxRedirects, c.maxRedirects) << c.file;
        EXPECT_EQ(s.web.maxBytes, c.maxBytes) << c.file;
        // Comparing the whole log also catches an extra line. That is why clearLog() runs just
        // before the load, dropping whatever the set-up logged.
        EXPECT_EQ(h.log(), c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{}) << c.file;
    }
}

}  // namespace
