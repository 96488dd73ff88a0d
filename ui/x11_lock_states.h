#pragma once

#include <optional>

namespace ui {

// The state of a named keyboard indicator ("Caps Lock", "Num Lock") through Xkb, or nothing when
// the program does not run on X11. Kept apart because X11's headers define macros that clash
// with ordinary names.
std::optional<bool> X11Indicator(const char* name);

}  // namespace ui
