#pragma once

// The user's settings file, the first of settings/settings_files.h; where one of the settings
// files is no regular file, settings that live only as long as the object does.

#include <QSettings>
#include <memory>

namespace ui {

std::unique_ptr<QSettings> UserSettings();

}  // namespace ui
