#include "records/plain/store_guard.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "records/plain/files.h"

namespace records::plain {

namespace {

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

// No head is this long.
constexpr std::size_t kHeadLimit = 4096;

}  // namespace

core::Expected<void> SafeToUse(const std::string& path, Use use) {
    const std::string folder = files::FolderOf(path);
    for (const bool isFolder : {true, false}) {
        const std::string& name = isFolder ? folder : path;
        const char* kind = isFolder ? "フォルダー" : "ファイル";
        const auto found = files::Look(name);
        if (!found) return core::Unexpected{found.error()};
        if (found->kind == files::Kind::kNone) return {};
        if (found->kind == files::Kind::kLink) {
            return core::Unexpected{
                name +
                " はシンボリックリンクです。記録はリンクの先を読み書きしません。リンクを実際の" +
                kind + "に置き換えてください"};
        }
        if (found->kind != (isFolder ? files::Kind::kFolder : files::Kind::kFile))
            return core::Unexpected{name + " は" + kind + "ではありません"};
        if (!found->ours) {
            return core::Unexpected{name + " は別のユーザー（" + found->owner +
                                    "）のものです。他人の記録には読み書きしません"};
        }
        if (found->othersMayWrite) {
            return core::Unexpected{name + " は他のユーザーも書き込めるため使いません（" +
                                    files::CloseToOthersWriting(name) + " で直せます）"};
        }
        if (!isFolder && use == Use::kWrite && found->othersMayRead) {
            return core::Unexpected{name + " は他のユーザーも読めるため、記録を書き足しません（" +
                                    files::CloseToOthersReading(name) + " で直せます）"};
        }
    }
    // SQLite and the ledger open these by their names, and would wait for ever on a pipe.
    for (const char* beside : {"-journal", "-wal", "-shm", ".head", ".sent", ".stopped"}) {
        const std::string name = path + beside;
        const auto found = files::Look(name);
        if (!found) return core::Unexpected{found.error()};
        if (found->kind != files::Kind::kNone && found->kind != files::Kind::kFile)
            return core::Unexpected{name +
                                    " は通常のファイルではないため、記録ファイルを使いません"};
    }
    return {};
}

std::string FileStamp(const std::string& path) {
    return files::Stamp(path);
}

core::Expected<std::optional<Head>> HeadFile::Read() const {
    const auto file = files::LockedFile::ToRead(path_);
    if (!file) return core::Unexpected{file.error()};
    if (!*file) return std::optional<Head>();
    // Under the lock its writer takes, so that no half of a head is read.
    const std::string text = (*file)->Read(kHeadLimit);
    // Empty: made by a first commit that has not written it yet, or stopped before it did.
    if (text.empty()) return std::optional<Head>();
    std::optional<Head> head = HeadOf(text);
    if (!head) return core::Unexpected{path_ + " は先頭ファイルの形をしていません"};
    return head;
}

core::Expected<void> HeadFile::Advance(const Head& head) const {
    assert(head.number >= 1 && head.hash.size() == 64);
    const auto file = files::LockedFile::ToWrite(path_);
    if (!file) return core::Unexpected{file.error()};
    if (const std::optional<Head> kept = HeadOf(file->Read(kHeadLimit));
        kept && kept->number >= head.number) {
        return {};
    }
    // In place, under the lock, which readers take too, so that none sees half of it. Not synced: a
    // head that a power loss leaves behind its store names a record that is still there, which a
    // check accepts; only one ahead would not be.
    return file->Replace(HeadText(head));
}

}  // namespace records::plain
