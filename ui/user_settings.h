#pragma once

// The user's settings file: ~/.config/tolbek/tolbek.conf, or under XDG_CONFIG_HOME.

#include <QSettings>
#include <memory>

namespace ui {

std::unique_ptr<QSettings> UserSettings();

}  // namespace ui
