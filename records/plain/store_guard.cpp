#include "records/plain/store_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace records::plain {

namespace {

std::string SystemError() {
    return std::strerror(errno);
}

// Closes a descriptor when it goes out of scope.
class Descriptor final {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Opened without waiting (O_NONBLOCK), so that a pipe or a device planted in its place is told
// apart instead of waited on.
bool IsRegular(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

std::string HeadText(const Head& head) {
    std::string text =
        "tolbek head\nnumber=" + std::to_string(head.number) + "\nhash=" + head.hash + "\n";
    if (!head.stamp.empty()) text += "stamp=" + head.stamp + "\n";
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// "tolbek head\nnumber=N\nhash=H\n", N of 1 to 18 digits without a leading zero, H 64 hex
// digits, then "stamp=S\n", S of digits and colons, where the head is of this version.
std::optional<Head> HeadOf(std::string_view text) {
    constexpr std::string_view kStart = "tolbek head\nnumber=";
    constexpr std::string_view kHash = "\nhash=";
    constexpr std::string_view kStamp = "\nstamp=";
    if (!text.starts_with(kStart) || !text.ends_with('\n')) return std::nullopt;
    text.remove_prefix(kStart.size());
    text.remove_suffix(1);
    std::string_view stamp;
    if (const std::size_t stampAt = text.find(kStamp); stampAt != std::string_view::npos) {
        stamp = text.substr(stampAt + kStamp.size());
        text = text.substr(0, stampAt);
        if (stamp.empty() || stamp.size() > 80 ||
            !std::all_of(stamp.begin(), stamp.end(), [](char c) { return IsDigit(c) || c == ':'; }))
            return std::nullopt;
    }
    const std::size_t hashAt = text.find(kHash);
    if (hashAt == std::string_view::npos) return std::nullopt;
    const std::string_view number = text.substr(0, hashAt);
    const std::string_view hash = text.substr(hashAt + kHash.size());
    const auto isHex = [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); };
    if (number.empty() || number.size() > 18 || number.front() == '0' ||
        !std::all_of(number.begin(), number.end(), IsDigit) || hash.size() != 64 ||
        !std::all_of(hash.begin(), hash.end(), isHex)) {
        return std::nullopt;
    }
    Head head{0, std::string(hash), std::string(stamp)};
    std::from_chars(number.data(), number.data() + number.size(), head.number);
    return head;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[512];
    for (ssize_t got;
         (got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > 4096) break;  // no head is this long
    }
    return text;
}

}  // namespace

core::Expected<void> SafeToUse(const std::string& path, Use use) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    for (const bool isFolder : {true, false}) {
        const std::string& name = isFolder ? folder : path;
        const char* kind = isFolder ? "フォルダー" : "ファイル";
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno == ENOENT) return {};
            return core::Unexpected{name + " を調べられません（" + SystemError() + "）"};
        }
        if (S_ISLNK(info.st_mode)) {
            return core::Unexpected{
                name +
                " はシンボリックリンクです。記録はリンクの先を読み書きしません。リンクを実際の" +
                kind + "に置き換えてください"};
        }
        if (isFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
            return core::Unexpected{name + " は" + kind + "ではありません"};
        if (info.st_uid != ::geteuid()) {
            return core::Unexpected{name + " は別のユーザー（uid " + std::to_string(info.st_uid) +
                                    "）のものです。他人の記録には読み書きしません"};
        }
        if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
            return core::Unexpected{name +
                                    " は他のユーザーも書き込めるため使いません（chmod go-w " +
                                    name + " で直せます）"};
        }
        if (!isFolder && use == Use::kWrite && (info.st_mode & 077) != 0) {
            return core::Unexpected{
                name + " は他のユーザーも読めるため、記録を書き足しません（chmod 600 " + name +
                " で直せます）"};
        }
    }
    // SQLite and the ledger open these by their names, and would wait for ever on a pipe.
    for (const char* beside : {"-journal", "-wal", "-shm", ".head", ".sent", ".stopped"}) {
        const std::string name = path + beside;
        struct stat info {};
        if (::lstat(name.c_str(), &info) != 0) {
            if (errno == ENOENT) continue;
            return core::Unexpected{name + " を調べられません（" + SystemError() + "）"};
        }
        if (!S_ISREG(info.st_mode))
            return core::Unexpected{name +
                                    " は通常のファイルではないため、記録ファイルを使いません"};
    }
    return {};
}

std::string FileStamp(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};
    return std::to_string(info.st_size) + ':' + std::to_string(info.st_ino) + ':' +
           std::to_string(info.st_ctim.tv_sec) + ':' + std::to_string(info.st_ctim.tv_nsec);
}

core::Expected<std::optional<Head>> HeadFile::Read() const {
    const Descriptor fd(::open(path_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno != ENOENT)
            return core::Unexpected{path_ + " を読めません（" + SystemError() + "）"};
        return std::optional<Head>();
    }
    if (!IsRegular(fd.get())) return core::Unexpected{path_ + " は通常のファイルではありません"};
    // Under the lock its writer takes, so that no half of a head is read.
    if (::flock(fd.get(), LOCK_SH) != 0)
        return core::Unexpected{path_ + " を読めません（" + SystemError() + "）"};
    const std::string text = ReadAll(fd.get());
    // Empty: made by a first commit that has not written it yet, or stopped before it did.
    if (text.empty()) return std::optional<Head>();
    std::optional<Head> head = HeadOf(text);
    if (!head) return core::Unexpected{path_ + " は先頭ファイルの形をしていません"};
    return head;
}

core::Expected<void> HeadFile::Advance(const Head& head) const {
    assert(head.number >= 1 && head.hash.size() == 64);
    const Descriptor fd(
        ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600));
    const auto failed = [&]() -> core::Expected<void> {
        return core::Unexpected{path_ + " に書き込めません（" + SystemError() + "）"};
    };
    if (fd.get() >= 0 && !IsRegular(fd.get()))
        return core::Unexpected{path_ + " は通常のファイルではありません"};
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX) != 0) return failed();
    if (const std::optional<Head> kept = HeadOf(ReadAll(fd.get()));
        kept && kept->number >= head.number) {
        return {};
    }
    // In place, under the lock, which readers take too, so that none sees half of it. Not synced: a
    // head that a power loss leaves behind its store names a record that is still there, which a
    // check accepts; only one ahead would not be.
    const std::string text = HeadText(head);
    if (::pwrite(fd.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ::ftruncate(fd.get(), static_cast<off_t>(text.size())) != 0) {
        return failed();
    }
    return {};
}

}  // namespace records::plain
