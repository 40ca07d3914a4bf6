#pragma once
// Health bars: a UI image whose fill amount is the health. A hit takes a fixed step off it.

#include "host/ui/image.h"

namespace game {

/// A single-precision subtraction, then the bar's own clamp to [0, 1]. Tiny steps on a
/// full bar round away to nothing, and a step larger than what is left empties the bar.
inline void damage(host::Image& bar, float step) { bar.setFillAmount(bar.fillAmount() - step); }

}  // namespace game
