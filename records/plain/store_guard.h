#pragma once

// The files around a record store's database: the checks that keep a planted or shared file out
// of it, and the head file that remembers the newest record.
//
// The head file (records.sqlite3.head) holds the newest record's number and hash, and the stamp of
// the file as that commit left it, written after each commit. The chain shows a changed, reordered
// or removed record anywhere but at its end; the head shows records removed from the end, or a
// whole store deleted or renamed away.
//
// Paths are as the system names files; errors are Japanese text for the user, in UTF-8.

#include <cstdint>
#include <optional>
#include <string>

#include "core/expected.h"

namespace records::plain {

// Nothing, or why the store at `path` may not be used: its folder or file is a symbolic link, not
// a folder or a regular file, another user's, or writable by others; to be written, a file that
// others can read as well (an archive handed on may be, and is still read). Missing ones are fine.
enum class Use { kRead, kWrite };
core::Expected<void> SafeToUse(const std::string& path, Use use);

struct Head {
    std::int64_t number = 0;
    std::string hash;
    // The store's file as its writer left it (FileStamp): a file that differs has been written by
    // something else since, and is checked whole before the next entry goes in. Empty in a head
    // of an earlier version.
    std::string stamp;
};

// The size, inode and change time of the file at `path`, which no one can set back by hand;
// empty when it cannot be read.
std::string FileStamp(const std::string& path);

class HeadFile final {
public:
    explicit HeadFile(const std::string& storePath) : path_(storePath + ".head") {}
    const std::string& Path() const { return path_; }

    // Nothing without a head file, or why one could not be read.
    core::Expected<std::optional<Head>> Read() const;
    // Writes the head, unless it already names this record or a later one: writers that commit
    // in one order may come here in the other.
    core::Expected<void> Advance(const Head& head) const;

private:
    std::string path_;
};

}  // namespace records::plain
