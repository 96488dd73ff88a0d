#include "settings/settings_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace settings {

QStringList SettingsFiles() {
    QStringList files;
#ifdef Q_OS_WIN
    for (const char* folder : {"APPDATA", "ProgramData"}) {
        const QString path = qEnvironmentVariable(folder);
        if (!path.isEmpty())
            files << QDir::fromNativeSeparators(path) + QStringLiteral("/tolbek/tolbek.conf");
    }
#else
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        files << folder + QStringLiteral("/tolbek/tolbek.conf")
              << folder + QStringLiteral("/tolbek.conf");
    }
#endif
    return files;
}

QString UnreadableSettingsFile() {
    for (const QString& file : SettingsFiles()) {
        const QFileInfo info(file);
        if (info.exists() && !info.isFile()) return file;
    }
    return {};
}

QString PassedOver(const QString& file) {
    return QStringLiteral(
               "設定ファイル %1 は通常のファイルではないため読みません（設定は使わず、"
               "記憶もしません）")
        .arg(file);
}

QVariant Setting(const QString& key) {
    for (const QString& file : SettingsFiles()) {
        const QVariant value = QSettings(file, QSettings::IniFormat).value(key);
        if (value.isValid()) return value;
    }
    return {};
}

}  // namespace settings
