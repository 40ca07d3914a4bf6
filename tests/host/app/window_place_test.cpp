/*
 * Tests how the window's opening rectangle is chosen and how a size is read from the command line.
 * Both are plain calls without a window: displays are passed in as rectangles, so layouts that
 * this machine lacks can be tried. The first test puts a kept place into PlayerOptions and checks
 * the choice against a 1280 x 720 default; the second runs the parser on good and bad sizes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/command_line.h"
#include "host/app/window_place.h"
#include "host/prefs/player_options.h"

namespace {

using host::DesktopRect;
using host::WindowPlace;

TEST(WindowPlace, TheKeptPlaceWhenItIsOnADisplayElseCentred) {
    const std::vector<DesktopRect> twoScreens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    const std::vector<DesktopRect> laptop = {{0, 0, 1366, 768}};
    struct Case {
        const char* what;
        DesktopRect kept;  // windowX/Y/Width/Height in the settings
        std::vector<DesktopRect> displays;
        WindowPlace expected;
    } const cases[] = {
        {"never kept", {0, 0, 0, 0}, twoScreens, {true, {0, 0, 1280, 720}}},
        {"on the first display", {100, 80, 800, 600}, twoScreens, {false, {100, 80, 800, 600}}},
        {"on the second display", {2000, 50, 1000, 700}, twoScreens, {false, {2000, 50, 1000, 700}}},
        {"its display is gone", {2000, 50, 1000, 700}, laptop, {true, {0, 0, 1280, 720}}},
        {"larger than its display now", {-20, -10, 2500, 1400}, laptop, {false, {0, 0, 1366, 768}}},
        {"hanging over the edge of its display", {900, 500, 600, 400}, laptop, {false, {766, 368, 600, 400}}},
        {"shrunk below the least size", {10, 10, 50, 40}, laptop, {false, {10, 10, 320, 180}}},
        {"a default larger than the only display", {0, 0, 0, 0}, {{0, 0, 1024, 600}}, {true, {0, 0, 1024, 600}}},
        {"no display known", {50, 50, 800, 600}, {}, {true, {0, 0, 1280, 720}}},
    };
    for (const Case& c : cases) {
        host::PlayerOptions options;
        options.windowX = c.kept.x;
        options.windowY = c.kept.y;
        options.windowWidth = c.kept.width;
        options.windowHeight = c.kept.height;
        const WindowPlace place = host::chooseWindowPlace(options, c.displays, 1280, 720);
        EXPECT_EQ(place.centred, c.expected.centred) << c.what;
        EXPECT_EQ(place.rect.width, c.expected.rect.width) << c.what;
        EXPECT_EQ(place.rect.height, c.expected.rect.height) << c.what;
        // A centred place is compared by size only, so the zeros given for its corner in the table
        // carry no meaning.
        if (!c.expected.centred) {
            EXPECT_EQ(place.rect.x, c.expected.rect.x) << c.what;
            EXPECT_EQ(place.rect.y, c.expected.rect.y) << c.what;
        }
    }
}

TEST(WindowPlace, TheCommandLineSizeIsWidthByHeight) {
    host::CommandLine given;
    ASSERT_EQ(host::CommandLine::parse({"--window-size", "800x600"}, given), std::nullopt);
    EXPECT_EQ(given.windowWidth, 800);
    EXPECT_EQ(given.windowHeight, 600);
    host::CommandLine none;
    ASSERT_EQ(host::CommandLine::parse({"--headless"}, none), std::nullopt);
    EXPECT_EQ(none.windowWidth, 0) << "no size given: the kept place";
    // 100x100 and 20000x600 are well formed and must fail on their size alone. The empty string
    // stands for the option with no value after it.
    for (const std::string bad : {"800", "800x", "x600", "800x600x2", "800*600", "100x100", "20000x600", ""}) {
        host::CommandLine c;
        std::vector<std::string> args = {"--window-size"};
        if (!bad.empty()) args.push_back(bad);
        EXPECT_NE(host::CommandLine::parse(args, c), std::nullopt) << bad;
    }
}

}  // namespace
