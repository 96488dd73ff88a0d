#include "settings/settings_files.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace settings {

QString UnreadableSettingsFile() {
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        for (const QString& file : {folder + QStringLiteral("/tolbek/tolbek.conf"),
                                    folder + QStringLiteral("/tolbek.conf")}) {
            const QFileInfo info(file);
            if (info.exists() && !info.isFile()) return file;
        }
    }
    return {};
}

QString PassedOver(const QString& file) {
    return QStringLiteral(
               "設定ファイル %1 は通常のファイルではないため読みません（設定は使わず、"
               "記憶もしません）")
        .arg(file);
}

}  // namespace settings
