#pragma once

// The settings files of the tool, the user's first, then the plant's, each read where the one
// before has no value:
//   Linux   ~/.config/tolbek/tolbek.conf (or under XDG_CONFIG_HOME), then
//   /etc/xdg/tolbek/tolbek.conf
//           (or under XDG_CONFIG_DIRS), each with the organisation's tolbek.conf beside it;
//   Windows %APPDATA%\tolbek\tolbek.conf, then %PROGRAMDATA%\tolbek\tolbek.conf.
// Files, never the registry, so that a plant's IT can copy them. Qt opens each by itself and
// would wait for ever on a pipe planted in its place.

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace settings {

QStringList SettingsFiles();

// The first of them that is there but no regular file (a pipe, a device, a folder); empty when
// none is, and they may all be read.
QString UnreadableSettingsFile();

// What a program says of it: that it is passed over, and why.
QString PassedOver(const QString& file);

// The value of `key` in the first file that has one.
QVariant Setting(const QString& key);

}  // namespace settings
