#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>

#include <memory>
#include <vector>

#include "records/plain/files.h"

namespace records::plain::files {

namespace {

std::wstring Wide(const std::string& text) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string narrow(static_cast<std::size_t>(size - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The account of `token`, or of this process where there is none.
class TokenUser final {
public:
    explicit TokenUser(HANDLE given = nullptr) {
        HANDLE token = given;
        if (token == nullptr && !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        DWORD size = 0;
        GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
        buffer_.resize(size);
        if (!GetTokenInformation(token, ::TokenUser, buffer_.data(), size, &size)) buffer_.clear();
        if (given == nullptr) CloseHandle(token);
    }
    PSID Sid() const {
        return buffer_.empty() ? nullptr
                               : reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid;
    }

private:
    std::vector<unsigned char> buffer_;
};

bool IsWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type) {
    return IsWellKnownSid(sid, type) != FALSE;
}

// Whom an entry of an access list may leave out: the user, the system and the administrators,
// which every user's own folder lets in.
bool IsTrusted(PSID sid, PSID user) {
    return (user != nullptr && EqualSid(sid, user)) || IsWellKnown(sid, WinLocalSystemSid) ||
           IsWellKnown(sid, WinBuiltinAdministratorsSid) || IsWellKnown(sid, WinCreatorOwnerSid);
}

constexpr DWORD kWriting =
    FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL | WRITE_DAC | WRITE_OWNER;
constexpr DWORD kReading = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL;

// The owner and who else the access list lets write or read; false where the file is gone
// meanwhile (a journal that its writer's commit deleted).
core::Expected<bool> Examine(const std::string& path, Found& found) {
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::wstring wide = Wide(path);
    const DWORD status = GetNamedSecurityInfoW(
        wide.data(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
        nullptr, &dacl, nullptr, &descriptor);
    if (IsMissing(status)) return false;
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return core::Unexpected{path + " のアクセス許可を調べられません（" + LastError() + "）"};
    }
    const std::unique_ptr<void, decltype(&LocalFree)> held(descriptor, &LocalFree);
    const TokenUser user;
    found.ours = owner != nullptr && user.Sid() != nullptr && EqualSid(owner, user.Sid());
    if (owner != nullptr) {
        LPSTR text = nullptr;
        if (ConvertSidToStringSidA(owner, &text)) {
            found.owner = text;
            LocalFree(text);
        }
    }
    if (dacl == nullptr) {  // no list at all: everyone may do everything
        found.othersMayWrite = found.othersMayRead = true;
        return true;
    }
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* entry = nullptr;
        if (!GetAce(dacl, index, &entry)) continue;
        const auto* header = static_cast<const ACE_HEADER*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (IsTrusted(sid, user.Sid())) continue;
        found.othersMayWrite = found.othersMayWrite || (allowed->Mask & kWriting) != 0;
        found.othersMayRead = found.othersMayRead || (allowed->Mask & kReading) != 0;
    }
    return true;
}

// Access for the user and the system alone, not inherited from above; a folder's entries pass
// the same on to what it holds.
class PrivateDescriptor final {
public:
    explicit PrivateDescriptor(bool folder) {
        const TokenUser user;
        LPWSTR sid = nullptr;
        if (user.Sid() == nullptr || !ConvertSidToStringSidW(user.Sid(), &sid)) return;
        const std::wstring inherit = folder ? L"OICI" : L"";
        const std::wstring text =
            L"D:P(A;" + inherit + L";FA;;;" + sid + L")(A;" + inherit + L";FA;;;SY)";
        LocalFree(sid);
        ConvertStringSecurityDescriptorToSecurityDescriptorW(text.c_str(), SDDL_REVISION_1,
                                                             &descriptor_, nullptr);
    }
    ~PrivateDescriptor() { LocalFree(descriptor_); }
    PrivateDescriptor(const PrivateDescriptor&) = delete;
    PrivateDescriptor& operator=(const PrivateDescriptor&) = delete;
    PSECURITY_DESCRIPTOR get() const { return descriptor_; }
    PACL Dacl() const {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        if (descriptor_ == nullptr ||
            !GetSecurityDescriptorDacl(descriptor_, &present, &dacl, &defaulted))
            return nullptr;
        return present ? dacl : nullptr;
    }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

// The file itself, never what a link or junction points to.
HANDLE OpenItself(const std::string& path, DWORD access, DWORD disposition,
                  SECURITY_ATTRIBUTES* security = nullptr) {
    return CreateFileW(
        Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        security, disposition, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

core::Expected<LockedFile> Locked(const std::string& path, HANDLE handle, bool exclusive) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileType(handle) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle, &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(handle);
        return core::Unexpected{path + " は通常のファイルではありません"};
    }
    OVERLAPPED whole{};
    if (!LockFileEx(handle, exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD,
                    &whole)) {
        const std::string why = LastError();
        CloseHandle(handle);
        return core::Unexpected{path + " をロックできません（" + why + "）"};
    }
    return LockedFile::Adopt(path, reinterpret_cast<std::intptr_t>(handle));
}

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return ".";
    // "C:/" and "/" are folders of their own.
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

core::Expected<void> MakePrivate(const std::string& path) {
    const auto found = Look(path);
    if (!found) return core::Unexpected{found.error()};
    const PrivateDescriptor descriptor(found->kind == Kind::kFolder);
    std::wstring wide = Wide(path);
    const DWORD status =
        found->kind == Kind::kFile || found->kind == Kind::kFolder
            ? (descriptor.Dacl() == nullptr
                   ? ERROR_INVALID_SECURITY_DESCR
                   : SetNamedSecurityInfoW(
                         wide.data(), SE_FILE_OBJECT,
                         DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                         nullptr, descriptor.Dacl(), nullptr))
            : ERROR_FILE_NOT_FOUND;
    if (status != ERROR_SUCCESS) {
        SetLastError(status);
        return core::Unexpected{path + " を自分だけのものにできません（" + LastError() + "）"};
    }
    return {};
}

core::Expected<Found> Look(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data)) {
        if (IsMissing(GetLastError())) return Found{};
        return core::Unexpected{path + " を調べられません（" + LastError() + "）"};
    }
    Found found;
    found.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? Kind::kLink
                 : (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)   ? Kind::kFolder
                 : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)      ? Kind::kOther
                                                                        : Kind::kFile;
    found.size = static_cast<std::int64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    if (found.kind == Kind::kLink) return found;  // not looked through
    const auto examined = Examine(path, found);
    if (!examined) return core::Unexpected{examined.error()};
    return *examined ? found : Found{};
}

core::Expected<void> MakeFolder(const std::string& path, bool isPrivate) {
    const PrivateDescriptor descriptor(true);
    SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
    if (!CreateDirectoryW(Wide(path).c_str(), isPrivate ? &security : nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        return core::Unexpected{"フォルダー " + path + " を作れません（" + LastError() + "）"};
    return {};
}

core::Expected<void> MakeFile(const std::string& path) {
    const PrivateDescriptor descriptor(false);
    SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
    const HANDLE handle = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_EXISTS) return {};  // another process made it meanwhile
        return core::Unexpected{path + " を作れません（" + LastError() + "）"};
    }
    CloseHandle(handle);
    return {};
}

bool Sync(const std::string& path) {
    // A folder's entries are the file system's journal's to keep; a file is flushed.
    const HANDLE handle = OpenItself(path, GENERIC_WRITE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED;
    const bool synced = FlushFileBuffers(handle) != FALSE;
    CloseHandle(handle);
    return synced;
}

core::Expected<void> Rename(const std::string& from, const std::string& to) {
    if (!MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return core::Unexpected{LastError()};
    return {};
}

std::string CloseToOthersWriting(const std::string& path) {
    return "icacls \"" + path + "\" /inheritance:r /grant:r %USERNAME%:F";
}

std::string CloseToOthersReading(const std::string& path) {
    return CloseToOthersWriting(path);
}

namespace {

// "S-1-5-21-... DOMAIN\name", as entries name an account.
std::string AccountOf(const TokenUser& user) {
    if (user.Sid() == nullptr) return {};
    std::string account;
    LPSTR sid = nullptr;
    if (!ConvertSidToStringSidA(user.Sid(), &sid)) return {};
    account = sid;
    LocalFree(sid);
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameSize = 256;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, user.Sid(), name, &nameSize, domain, &domainSize, &use))
        account += " " + Utf8(domain) + "\\" + Utf8(name);
    return account;
}

}  // namespace

std::string Account() {
    return AccountOf(TokenUser());
}

std::string Login() {
    const std::string account = Account();
    const std::size_t space = account.find(' ');
    return space == std::string::npos ? std::string() : account.substr(space + 1);
}

core::Expected<std::string> Reauthenticated(const std::string& login, const std::string& password) {
    // "DOMAIN\name", or a name the logon looks up itself.
    const std::size_t slash = login.find('\\');
    const std::wstring domain = slash == std::string::npos ? L"" : Wide(login.substr(0, slash));
    const std::wstring name = Wide(slash == std::string::npos ? login : login.substr(slash + 1));
    std::wstring secret = Wide(password);
    HANDLE token = nullptr;
    const BOOL proved =
        LogonUserW(name.c_str(), domain.empty() ? nullptr : domain.c_str(), secret.c_str(),
                   LOGON32_LOGON_INTERACTIVE, LOGON32_PROVIDER_DEFAULT, &token);
    const DWORD error = GetLastError();
    SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
    if (!proved) {
        if (error == ERROR_LOGON_FAILURE) {
            return core::Unexpected{login +
                                    " のアカウントを確かめられません（アカウント名か"
                                    "パスワードが違います）"};
        }
        SetLastError(error);
        return core::Unexpected{login + " のアカウントを確かめられません（" + LastError() + "）"};
    }
    std::string account = AccountOf(TokenUser(token));
    CloseHandle(token);
    if (account.empty()) return core::Unexpected{login + " のアカウントを読めません"};
    return account;
}

std::string Stamp(const std::string& path) {
    const HANDLE handle = OpenItself(path, FILE_READ_ATTRIBUTES, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO basic{};
    const bool read = GetFileInformationByHandle(handle, &information) &&
                      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(handle);
    if (!read) return {};
    const auto size =
        static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    const auto index =
        static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow;
    // Digits and colons, as the head keeps a stamp.
    return std::to_string(size) + ':' + std::to_string(information.dwVolumeSerialNumber) + ':' +
           std::to_string(index) + ':' + std::to_string(basic.ChangeTime.QuadPart);
}

core::Expected<std::optional<LockedFile>> LockedFile::ToRead(const std::string& path) {
    const HANDLE handle = OpenItself(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        if (IsMissing(GetLastError())) return std::optional<LockedFile>();
        return core::Unexpected{path + " を読めません（" + LastError() + "）"};
    }
    auto locked = Locked(path, handle, false);
    if (!locked) return core::Unexpected{locked.error()};
    return std::optional<LockedFile>(std::move(*locked));
}

core::Expected<LockedFile> LockedFile::ToWrite(const std::string& path) {
    // A file made here is the user's alone.
    const PrivateDescriptor descriptor(false);
    SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
    const HANDLE handle = OpenItself(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, &security);
    if (handle == INVALID_HANDLE_VALUE)
        return core::Unexpected{path + " に書き込めません（" + LastError() + "）"};
    return Locked(path, handle, true);
}

LockedFile LockedFile::Adopt(const std::string& path, std::intptr_t handle) {
    return LockedFile(path, handle);
}

LockedFile::~LockedFile() {
    if (Handle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(Handle(handle_));  // frees the lock
}

LockedFile::LockedFile(LockedFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_) {
    other.handle_ = reinterpret_cast<std::intptr_t>(INVALID_HANDLE_VALUE);
}

std::string LockedFile::Read(std::size_t limit) const {
    std::string text;
    char buffer[512];
    for (;;) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(text.size());
        DWORD got = 0;
        if (!ReadFile(Handle(handle_), buffer, sizeof buffer, &got, &at) || got == 0) break;
        text.append(buffer, got);
        if (text.size() > limit) break;
    }
    return text;
}

core::Expected<void> LockedFile::Replace(const std::string& text) const {
    OVERLAPPED start{};
    DWORD written = 0;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(text.size());
    if (!WriteFile(Handle(handle_), text.data(), static_cast<DWORD>(text.size()), &written,
                   &start) ||
        written != text.size() || !SetFilePointerEx(Handle(handle_), end, nullptr, FILE_BEGIN) ||
        !SetEndOfFile(Handle(handle_))) {
        return core::Unexpected{path_ + " に書き込めません（" + LastError() + "）"};
    }
    return {};
}

std::optional<std::string> DataFolder() {
    // As Qt's AppLocalDataLocation finds it, with its separators: the same store by one name.
    PWSTR folder = nullptr;
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DONT_VERIFY, nullptr, &folder) !=
        S_OK) {
        CoTaskMemFree(folder);
        return std::nullopt;
    }
    std::string path = Utf8(folder);
    CoTaskMemFree(folder);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path.empty() ? std::nullopt : std::optional<std::string>(path);
}

std::tm LocalTime(std::time_t moment, long& offsetFromUtc) {
    std::tm local{};
    localtime_s(&local, &moment);
    std::tm asUtc = local;
    offsetFromUtc = static_cast<long>(_mkgmtime(&asUtc) - moment);
    return local;
}

std::string LastError() {
    wchar_t* text = nullptr;
    const DWORD error = GetLastError();
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string message = text != nullptr ? Utf8(text) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

}  // namespace records::plain::files
