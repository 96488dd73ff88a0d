#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "records/plain/files.h"

namespace records::plain::files {

namespace {

// A clean absolute path, as Qt gives the folders from the environment; nothing else is trusted.
bool IsPlainFolder(const char* path) {
    if (path == nullptr || path[0] != '/') return false;
    const std::string_view text(path);
    return text.size() > 1 && !text.ends_with('/') && text.find("//") == std::string_view::npos &&
           text.find("/./") == std::string_view::npos &&
           text.find("/../") == std::string_view::npos && !text.ends_with("/.") &&
           !text.ends_with("/..");
}

// Opened without waiting (O_NONBLOCK), so that a pipe or a device planted in its place is told
// apart instead of waited on.
core::Expected<LockedFile> Opened(const std::string& path, int fd, int lock) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return core::Unexpected{path + " は通常のファイルではありません"};
    }
    if (::flock(fd, lock) != 0) {
        const std::string why = LastError();
        ::close(fd);
        return core::Unexpected{path + " をロックできません（" + why + "）"};
    }
    return LockedFile::Adopt(path, fd);
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

core::Expected<Found> Look(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return Found{};
        return core::Unexpected{path + " を調べられません（" + LastError() + "）"};
    }
    Found found;
    found.kind = S_ISLNK(info.st_mode)   ? Kind::kLink
                 : S_ISDIR(info.st_mode) ? Kind::kFolder
                 : S_ISREG(info.st_mode) ? Kind::kFile
                                         : Kind::kOther;
    found.size = info.st_size;
    found.ours = info.st_uid == ::geteuid();
    found.owner = "uid " + std::to_string(info.st_uid);
    found.othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    found.othersMayRead = (info.st_mode & 077) != 0;
    return found;
}

core::Expected<void> MakePrivate(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) ||
        ::chmod(path.c_str(), S_ISDIR(info.st_mode) ? 0700 : 0600) != 0) {
        return core::Unexpected{path + " を自分だけのものにできません（" + LastError() + "）"};
    }
    return {};
}

core::Expected<void> MakeFolder(const std::string& path, bool isPrivate) {
    if (::mkdir(path.c_str(), isPrivate ? 0700 : 0777) != 0 && errno != EEXIST)
        return core::Unexpected{"フォルダー " + path + " を作れません（" + LastError() + "）"};
    return {};
}

core::Expected<void> MakeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST)  // EEXIST: another process made it meanwhile
        return core::Unexpected{path + " を作れません（" + LastError() + "）"};
    if (fd >= 0) ::close(fd);
    return {};
}

bool Sync(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return synced;
}

core::Expected<void> Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return core::Unexpected{LastError()};
    return {};
}

std::string CloseToOthersWriting(const std::string& path) {
    return "chmod go-w " + path;
}

std::string CloseToOthersReading(const std::string& path) {
    return "chmod 600 " + path;
}

std::string Account() {
    const uid_t uid = ::getuid();
    std::string account = std::to_string(uid);
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_name != nullptr && found->pw_name[0] != '\0') {
        account.append(1, ' ').append(found->pw_name);
    }
    return account;
}

std::string Stamp(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return std::to_string(info.st_size) + ':' + std::to_string(info.st_ino) + ':' +
           std::to_string(info.st_ctim.tv_sec) + ':' + std::to_string(info.st_ctim.tv_nsec);
}

core::Expected<std::optional<LockedFile>> LockedFile::ToRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return std::optional<LockedFile>();
        return core::Unexpected{path + " を読めません（" + LastError() + "）"};
    }
    auto opened = Opened(path, fd, LOCK_SH);
    if (!opened) return core::Unexpected{opened.error()};
    return std::optional<LockedFile>(std::move(*opened));
}

core::Expected<LockedFile> LockedFile::ToWrite(const std::string& path) {
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return core::Unexpected{path + " に書き込めません（" + LastError() + "）"};
    return Opened(path, fd, LOCK_EX);
}

LockedFile LockedFile::Adopt(const std::string& path, std::intptr_t handle) {
    return LockedFile(path, handle);
}

LockedFile::~LockedFile() {
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_) {
    other.handle_ = -1;
}

std::string LockedFile::Read(std::size_t limit) const {
    std::string text;
    char buffer[512];
    for (ssize_t got; (got = ::pread(static_cast<int>(handle_), buffer, sizeof buffer,
                                     static_cast<off_t>(text.size()))) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > limit) break;
    }
    return text;
}

core::Expected<void> LockedFile::Replace(const std::string& text) const {
    const int fd = static_cast<int>(handle_);
    if (::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
        return core::Unexpected{path_ + " に書き込めません（" + LastError() + "）"};
    }
    return {};
}

std::optional<std::string> DataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] != '\0') {
        if (!IsPlainFolder(data)) return std::nullopt;
        return std::string(data);
    }
    const char* home = std::getenv("HOME");
    if (!IsPlainFolder(home)) return std::nullopt;
    return std::string(home) + "/.local/share";
}

std::tm LocalTime(std::time_t moment, long& offsetFromUtc) {
    std::tm local{};
    localtime_r(&moment, &local);
    offsetFromUtc = local.tm_gmtoff;
    return local;
}

std::string LastError() {
    return std::strerror(errno);
}

}  // namespace records::plain::files
