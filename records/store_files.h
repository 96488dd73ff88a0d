#pragma once

// The files around a record store's database, as records/plain/store_guard.h keeps them, with
// Qt's texts; and making a store's file, and moving a damaged store aside.

#include <QString>
#include <optional>

#include "records/fallible.h"
#include "records/plain/store_guard.h"

namespace records {

using plain::Use;

// A path as records/plain takes it: the system's own bytes on POSIX, UTF-8 on Windows.
std::string PlainPath(const QString& path);

Fallible<> SafeToUse(const QString& path, Use use);

// Makes the folder (the user's alone) and an empty file (the user's alone) where missing.
Fallible<> CreateStoreFile(const QString& path);

// Moves the store and every file beside it to `path.damaged-DATE-TIME`, and gives that name.
Fallible<QString> MoveAside(const QString& path);

struct Head {
    qint64 number = 0;
    QString hash;
    std::string stamp;  // as plain::Head keeps it
};

std::string FileStamp(const QString& path);

class HeadFile final {
public:
    explicit HeadFile(const QString& storePath);
    QString Path() const;

    Fallible<std::optional<Head>> Read() const;

private:
    plain::HeadFile file_;
};

}  // namespace records
