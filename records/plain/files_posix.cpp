#include <fcntl.h>
#include <pwd.h>
#include <security/pam_appl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

namespace {

// The user id and login name of the account `uid` names, or `name` names where it is given;
// nothing where the system knows no such account.
std::optional<std::pair<uid_t, std::string>> PasswordEntry(uid_t uid, const char* name) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    const int error = name != nullptr
                          ? ::getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)
                          : ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (error != 0 || found == nullptr || found->pw_name == nullptr) return std::nullopt;
    return std::pair(found->pw_uid, std::string(found->pw_name));
}

std::string AccountText(uid_t uid, const std::string& name) {
    return name.empty() ? std::to_string(uid) : std::to_string(uid) + ' ' + name;
}

// PAM's questions answered with the password, or the login where it asks for a name.
struct Answers {
    const std::string* login;
    const std::string* password;
};

int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    const auto* answers = static_cast<const Answers*>(data);
    auto* replies = static_cast<pam_response*>(
        std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (replies == nullptr) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style == PAM_PROMPT_ECHO_OFF || style == PAM_PROMPT_ECHO_ON) {
            replies[i].resp = ::strdup(
                (style == PAM_PROMPT_ECHO_OFF ? answers->password : answers->login)->c_str());
        }
    }
    *responses = replies;
    return PAM_SUCCESS;
}

}  // namespace

std::string Account() {
    const uid_t uid = ::getuid();
    const auto entry = PasswordEntry(uid, nullptr);
    return AccountText(uid, entry ? entry->second : std::string());
}

std::string Login() {
    const auto entry = PasswordEntry(::getuid(), nullptr);
    return entry ? entry->second : std::string();
}

core::Expected<std::string> Reauthenticated(const std::string& login, const std::string& password) {
    const Answers answers{&login, &password};
    const pam_conv conversation{Converse, const_cast<Answers*>(&answers)};
    pam_handle_t* handle = nullptr;
    int status = ::pam_start("tolbek", login.c_str(), &conversation, &handle);
    if (status == PAM_SUCCESS) status = ::pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
    if (status == PAM_SUCCESS) status = ::pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    // A module may map the name typed to the account's own.
    const void* user = nullptr;
    std::string proved = login;
    if (status == PAM_SUCCESS && ::pam_get_item(handle, PAM_USER, &user) == PAM_SUCCESS &&
        user != nullptr) {
        proved = static_cast<const char*>(user);
    }
    const std::string why = handle != nullptr ? ::pam_strerror(handle, status) : "";
    ::pam_end(handle, status);
    switch (status) {
        case PAM_SUCCESS:
            break;
        case PAM_AUTH_ERR:
        case PAM_USER_UNKNOWN:
        case PAM_MAXTRIES:
            return core::Unexpected{login +
                                    " のアカウントを確かめられません（アカウント名か"
                                    "パスワードが違います）"};
        default:
            return core::Unexpected{login + " のアカウントを確かめられません（" + why + "）"};
    }
    const auto entry = PasswordEntry(0, proved.c_str());
    if (!entry) return core::Unexpected{"アカウント " + proved + " はこのシステムにありません"};
    return AccountText(entry->first, entry->second);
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
