#pragma once

// The files around a record store's database: the checks that keep a planted or shared file out
// of it, the head file that remembers the newest record, and moving a damaged store aside.
//
// The head file (records.sqlite3.head) holds the newest record's number and hash, written after
// each commit. The chain shows a changed, reordered or removed record anywhere but at its end;
// the head shows records removed from the end, or a whole store deleted or renamed away.

#include <QString>
#include <optional>

namespace records {

// Why the store at `path` may not be used, or empty: its folder or file is a symbolic link, not
// a folder or a regular file, another user's, or writable by others; to be written, a file that
// others can read as well (an archive handed on may be, and is still read). Missing ones are fine.
enum class Use { kRead, kWrite };
QString UnsafeStoreReason(const QString& path, Use use);

// Makes the folder (the user's alone) and an empty file (the user's alone) where missing.
bool CreateStoreFile(const QString& path, QString& error);

// Moves the store and every file beside it to `path.damaged-DATE-TIME`; that name, or empty and
// the reason in `error`.
QString MoveAside(const QString& path, QString& error);

struct Head {
    qint64 number = 0;
    QString hash;
};

class HeadFile final {
public:
    explicit HeadFile(const QString& storePath);
    const QString& Path() const { return path_; }

    // Nothing without a head file; `error` says why one could not be read.
    std::optional<Head> Read(QString& error) const;
    // Writes the head, unless it already names this record or a later one: writers that commit
    // in one order may come here in the other.
    bool Advance(const Head& head, QString& error) const;

private:
    QString path_;
};

}  // namespace records
