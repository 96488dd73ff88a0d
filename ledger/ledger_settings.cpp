#include "ledger/ledger_settings.h"

#include <QSysInfo>

#include "settings/settings_files.h"

namespace ledger {

std::optional<LedgerSettings> ConfiguredLedger() {
    if (const QString unreadable = settings::UnreadableSettingsFile(); !unreadable.isEmpty()) {
        qWarning("%s", qUtf8Printable(settings::PassedOver(unreadable)));
        return std::nullopt;
    }
    const QString connection = settings::Setting(QStringLiteral("ledger/connection")).toString();
    if (connection.trimmed().isEmpty()) return std::nullopt;
    QString station = settings::Setting(QStringLiteral("ledger/station")).toString().trimmed();
    if (station.isEmpty()) station = QSysInfo::machineHostName();
    return LedgerSettings{connection, station};
}

std::string SignerName(QString station) {
    if (station.isEmpty()) station = QSysInfo::machineHostName();
    if (station.isEmpty()) station = QStringLiteral("station");
    for (QChar& c : station) {
        if (c.isSpace() || c == QLatin1Char('+')) c = QLatin1Char('_');
    }
    return (QStringLiteral("tolbek/") + station).toStdString();
}

}  // namespace ledger
