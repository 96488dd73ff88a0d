#pragma once

#include <QString>

class QWidget;

namespace ui {

class MessageBoxes;

// The box a window shows when its loading fails; the window opens all the same.
void ShowStartupFailure(MessageBoxes& boxes, QWidget* parent, const QString& detail);
// The same box where only the check for a second copy failed: it says why, in words.
void ShowInstanceCheckFailure(MessageBoxes& boxes, QWidget* parent, const QString& reason);

}  // namespace ui
