#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>
#include <optional>

namespace ui {

// The state of a named keyboard indicator ("Caps Lock", "Num Lock") through Xkb, or nothing when
// the program does not run on X11. Kept apart because X11's headers define macros that clash
// with ordinary names.
std::optional<bool> X11Indicator(const char* name);
// Asks X for its Xkb indicator events and calls `changed` at each; nothing where there is no X.
std::unique_ptr<QAbstractNativeEventFilter> X11IndicatorWatcher(std::function<void()> changed);

}  // namespace ui
