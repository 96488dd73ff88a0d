#pragma once

// The operating system's side of the store's files, for the checks in store_guard.h and the
// quick path: what is at a path without following a link, whose it is and who else may use it,
// a file's stamp, the head file's locked reads and writes, the user's data folder and local
// time; and the accounts entries record, the session's and one proved again at signing. One
// source for POSIX, one for Windows.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "core/expected.h"

namespace records::plain::files {

enum class Kind { kNone, kFile, kFolder, kLink, kOther };

struct Found {
    Kind kind = Kind::kNone;
    std::int64_t size = 0;  // of a file, in bytes
    bool ours = true;       // the user's own
    bool othersMayWrite = false;
    bool othersMayRead = false;
    std::string owner;  // who it is, where it is not ours: "uid 1001", or an account's SID
};

// The folder `path` is in: "." for a bare name.
std::string FolderOf(const std::string& path);

// What is at `path`, the link itself where it is one; fails where that cannot be told.
core::Expected<Found> Look(const std::string& path);

// The file or folder at `path` made the user's alone: no one else may read or write it, and
// what a folder holds inherits as much.
core::Expected<void> MakePrivate(const std::string& path);

// A folder made where missing: the user's alone where `private`, else as the system makes one.
core::Expected<void> MakeFolder(const std::string& path, bool isPrivate);
// An empty file made where missing, the user's alone; one made meanwhile by another process
// is left as it is.
core::Expected<void> MakeFile(const std::string& path);
// The file's (or a folder's) content and entries made durable.
bool Sync(const std::string& path);
// `from` renamed to `to`, replacing it, durably.
core::Expected<void> Rename(const std::string& from, const std::string& to);

// How a user makes a file or folder of theirs closed to others, for a message: "chmod go-w F".
std::string CloseToOthersWriting(const std::string& path);
std::string CloseToOthersReading(const std::string& path);

// The account this process runs as, which each entry of the store records beside the names a
// person types: "1000 sato" (the user id, then the login name) on POSIX, the SID and
// DOMAIN\name on Windows; the id alone where the system has no name for it.
std::string Account();
// The login name of this process's account, as a person types it to sign in.
std::string Login();
// The account `login` names, proved just now by its `password` the way the system proves it
// (PAM's service "tolbek" on POSIX, which /etc/pam.d/tolbek sets; a logon on Windows), named as
// Account names accounts; or why not, in Japanese.
core::Expected<std::string> Reauthenticated(const std::string& login, const std::string& password);

// The size, identity and change time of the file at `path`, which no one can set back by hand, in
// digits and colons; empty when it cannot be read.
std::string Stamp(const std::string& path);

// A small file opened by its name without following a link or waiting on a pipe, and locked
// while it is held: shared to read, exclusive to write.
class LockedFile final {
public:
    // Nothing where there is no file; fails where it cannot be opened, is no regular file, or
    // cannot be locked.
    static core::Expected<std::optional<LockedFile>> ToRead(const std::string& path);
    // Made where missing, the user's alone.
    static core::Expected<LockedFile> ToWrite(const std::string& path);
    ~LockedFile();
    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&&) = delete;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // At most `limit` bytes from its start.
    std::string Read(std::size_t limit) const;
    // Its whole content replaced by `text`, in place.
    core::Expected<void> Replace(const std::string& text) const;

    // Held from here on: `handle` open and locked.
    static LockedFile Adopt(const std::string& path, std::intptr_t handle);

private:
    LockedFile(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
    std::string path_;
    std::intptr_t handle_;  // a descriptor, or a HANDLE
};

// The folder of the user's application data that the record store's path is made in, or
// nothing where the environment leaves any doubt which that is.
std::optional<std::string> DataFolder();

// `moment` in local time, and its offset from UTC in seconds.
std::tm LocalTime(std::time_t moment, long& offsetFromUtc);

// The system's word for the last error, in the user's language where it has one.
std::string LastError();

}  // namespace records::plain::files
