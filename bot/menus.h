#pragma once
// The bot's way through the screens around a match: which button a player taps next on the
// consent screen, the menus, the level grid, a briefing and the match's panels. Buttons are
// known by what they are bound to, so a new layout or new words on them change nothing.

#include <optional>
#include <string>

#include "bot/sight.h"

namespace bot {

struct MenuChoices {
    /// 0 takes the bow; 1 to 3 the numbered gun.
    int weapon = 0;
    /// The species the levels send (1 sharks).
    int animal = 1;
};

struct Tap {
    const SeenButton* button = nullptr;
    /// Seconds the button must have been on screen first, as a player reads before tapping.
    float dwell = 0.3f;
};

/// What to tap on this screen; nothing where no button calls for a tap. The pause and main-menu
/// buttons of a running match are never tapped.
[[nodiscard]] std::optional<Tap> nextTap(const Sight& sight, const MenuChoices& choices);

}  // namespace bot
