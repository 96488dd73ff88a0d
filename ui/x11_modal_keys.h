#pragma once

#include <QAbstractNativeEventFilter>
#include <memory>

namespace ui {

// While it lives, keys X sends to a window that a modal window has just blocked are kept and
// sent again to the modal window once X has given it the focus. X moves the focus a moment after
// the modal window is shown, and Qt drops the keys a blocked window receives meanwhile. Nothing
// where the program does not run on X11.
std::unique_ptr<QAbstractNativeEventFilter> X11KeysForTheModalWindow();

}  // namespace ui
