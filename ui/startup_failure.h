#pragma once

#include <QString>

class QWidget;

namespace ui {

class MessageBoxes;

// The box a window shows when its loading fails; the window opens all the same.
void ShowStartupFailure(MessageBoxes& boxes, QWidget* parent, const QString& detail);

}  // namespace ui
