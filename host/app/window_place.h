#pragma once
// Where the game window opens: where the player left it, when that place is still on a
// connected display, otherwise centred at the default size.

#include <span>

namespace host {

struct PlayerOptions;

/// A rectangle in screen points: a display's bounds or a window's place and size.
struct DesktopRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const DesktopRect&) const = default;
};

struct WindowPlace {
    /// The window goes in the middle of the first display; only `rect`'s size counts then.
    bool centred = true;
    DesktopRect rect;

    bool operator==(const WindowPlace&) const = default;
};

/// The smallest window the game lays its UI out in.
inline constexpr int kMinWindowWidth = 320;
inline constexpr int kMinWindowHeight = 180;

/// The place kept in `options` (windowX/Y/Width/Height) when its middle lies on one of
/// `displays`, moved and shrunk as far as needed to fit that display; otherwise `defaultSize`
/// centred (held within the first display). A window never comes out smaller than the least
/// size above.
[[nodiscard]] WindowPlace chooseWindowPlace(const PlayerOptions& options, std::span<const DesktopRect> displays,
                                            int defaultWidth, int defaultHeight);

}  // namespace host
