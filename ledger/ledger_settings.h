#pragma once

// Where a station's ledger is: the group [ledger] of the user's settings file, or of the
// plant's system-wide one (/etc/xdg/tolbek/tolbek.conf) where the user's has none. The
// connection is a libpq connection string and never holds a password: libpq's own ~/.pgpass,
// PGPASSFILE and PGSERVICEFILE supply one.

#include <QString>
#include <optional>
#include <string>

namespace ledger {

struct LedgerSettings {
    QString connection;  // "host=… dbname=… user=… sslmode=verify-full"
    QString station;     // this station's name; the host name unless set
};

// Nothing when no ledger is configured.
std::optional<LedgerSettings> ConfiguredLedger();

// The name a station signs its checkpoints under, as notes name a signer: "tolbek/" and the
// station's name, or the machine's where it has none, with no blank and no "+".
std::string SignerName(QString station);

}  // namespace ledger
