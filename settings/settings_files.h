#pragma once

// The settings files of the application "tolbek" as Qt's settings look them up: the user's
// (~/.config/tolbek/tolbek.conf, or under XDG_CONFIG_HOME) and the plant's system-wide ones
// (/etc/xdg/tolbek/tolbek.conf, or under XDG_CONFIG_DIRS), each with the organisation's file
// beside it. Qt opens each by itself and would wait for ever on a pipe planted in its place.

#include <QString>

namespace settings {

// The first of them that is there but no regular file (a pipe, a device, a folder); empty when
// none is, and Qt may read them all.
QString UnreadableSettingsFile();

// What a program says of it: that it is passed over, and why.
QString PassedOver(const QString& file);

}  // namespace settings
