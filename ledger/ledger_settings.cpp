#include "ledger/ledger_settings.h"

#include <QSettings>
#include <QSysInfo>

#include "settings/settings_files.h"

namespace ledger {

std::optional<LedgerSettings> ConfiguredLedger() {
    if (const QString unreadable = settings::UnreadableSettingsFile(); !unreadable.isEmpty()) {
        qWarning("%s", qUtf8Printable(settings::PassedOver(unreadable)));
        return std::nullopt;
    }
    // The user's file first, then the system-wide ones, as QSettings looks them up.
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
                             QStringLiteral("tolbek"), QStringLiteral("tolbek"));
    const QString connection = settings.value(QStringLiteral("ledger/connection")).toString();
    if (connection.trimmed().isEmpty()) return std::nullopt;
    QString station = settings.value(QStringLiteral("ledger/station")).toString().trimmed();
    if (station.isEmpty()) station = QSysInfo::machineHostName();
    return LedgerSettings{connection, station};
}

}  // namespace ledger
