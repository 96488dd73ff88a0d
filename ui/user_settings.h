#pragma once

// The user's settings file: ~/.config/tolbek/tolbek.conf, or under XDG_CONFIG_HOME; where one of
// the settings files is no regular file (settings/settings_files.h), settings that live only as
// long as the object does.

#include <QSettings>
#include <memory>

namespace ui {

std::unique_ptr<QSettings> UserSettings();

}  // namespace ui
