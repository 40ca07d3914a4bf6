/*
 * Picks the window's opening rectangle from the kept place, the connected displays and a default
 * size. The first display that holds the middle of the kept window decides; if none does, the
 * default size is returned with the centred flag left on.
 */
#include "host/app/window_place.h"

#include <algorithm>

#include "host/prefs/player_options.h"

namespace host {
namespace {

// The right and bottom edges are outside, so a point on the border of two adjoining displays
// belongs to one only.
bool contains(const DesktopRect& r, int x, int y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }

// At least the least size, at most the display (which wins when it is smaller still).
int sizeWithin(int wanted, int least, int display) { return std::min(std::max(wanted, least), std::max(display, 1)); }

}  // namespace

WindowPlace chooseWindowPlace(const PlayerOptions& options, std::span<const DesktopRect> displays, int defaultWidth,
                              int defaultHeight) {
    if (options.windowWidth > 0 && options.windowHeight > 0) {
        const int middleX = options.windowX + options.windowWidth / 2;
        const int middleY = options.windowY + options.windowHeight / 2;
        for (const DesktopRect& display : displays) {
            if (!contains(display, middleX, middleY)) continue;
            DesktopRect kept;
            kept.width = sizeWithin(options.windowWidth, kMinWindowWidth, display.width);
            kept.height = sizeWithin(options.windowHeight, kMinWindowHeight, display.height);
            // Needs the final size: having been cut to the display, it keeps the upper bound from
            // dropping below the lower. A 1280 wide window kept at x 1800, on a display spanning
            // 1920 to 3840, moves to 1920.
            kept.x = std::clamp(options.windowX, display.x, display.x + display.width - kept.width);
            kept.y = std::clamp(options.windowY, display.y, display.y + display.height - kept.height);
            return {false, kept};
        }
    }
    WindowPlace centred;
    const DesktopRect first = displays.empty() ? DesktopRect{0, 0, defaultWidth, defaultHeight} : displays.front();
    centred.rect.width = sizeWithin(defaultWidth, kMinWindowWidth, first.width);
    centred.rect.height = sizeWithin(defaultHeight, kMinWindowHeight, first.height);
    return centred;
}

}  // namespace host
