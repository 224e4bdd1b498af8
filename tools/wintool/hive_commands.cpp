#include "tools/wintool/hive_commands.h"

#include <windows.h>

#include <cstdio>

#include "platform/unique_handle.h"
#include "tools/wintool/registry_commands.h"
#include "tools/wintool/text.h"

namespace wintool {
namespace {

using UniqueKey = regtweak::UniqueHandle<HKEY, &::RegCloseKey>;
using UniqueToken = regtweak::UniqueHandle<HANDLE, &::CloseHandle>;

// Saving and loading hives need these two; the tool keeps them enabled until it exits.
bool EnableHivePrivileges() {
    UniqueToken token;
    HANDLE raw = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw)) return false;
    token.reset(raw);
    for (const wchar_t* name : {SE_BACKUP_NAME, SE_RESTORE_NAME}) {
        TOKEN_PRIVILEGES privileges{1, {{{}, SE_PRIVILEGE_ENABLED}}};
        if (!LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid)) return false;
        if (!AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr) ||
            GetLastError() != ERROR_SUCCESS)
            return false;
    }
    return true;
}

int Report(LSTATUS status, const char* what) {
    if (status == ERROR_SUCCESS) return 0;
    std::fprintf(stderr, "%s failed: %ld\n", what, static_cast<long>(status));
    return 1;
}

}  // namespace

int SaveHive(const std::wstring& key, const std::wstring& file) {
    HKEY root = nullptr;
    std::wstring sub;
    if (!ParseKeyArg(key, root, sub)) return 2;
    if (!EnableHivePrivileges()) return Report(ERROR_PRIVILEGE_NOT_HELD, "enabling the privileges");
    UniqueKey opened;
    HKEY raw = nullptr;
    if (const LSTATUS status = RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &raw))
        return Report(status, "RegOpenKeyExW");
    opened.reset(raw);
    DeleteFileW(file.c_str());
    return Report(RegSaveKeyW(opened.get(), file.c_str(), nullptr), "RegSaveKeyW");
}

int LoadHive(const std::wstring& name, const std::wstring& file) {
    if (!EnableHivePrivileges()) return Report(ERROR_PRIVILEGE_NOT_HELD, "enabling the privileges");
    return Report(RegLoadKeyW(HKEY_USERS, name.c_str(), file.c_str()), "RegLoadKeyW");
}

int UnloadHive(const std::wstring& name) {
    if (!EnableHivePrivileges()) return Report(ERROR_PRIVILEGE_NOT_HELD, "enabling the privileges");
    return Report(RegUnLoadKeyW(HKEY_USERS, name.c_str()), "RegUnLoadKeyW");
}

int ListSubkeys(const std::wstring& key) {
    HKEY root = nullptr;
    std::wstring sub;
    if (!ParseKeyArg(key, root, sub)) return 2;
    UniqueKey opened;
    HKEY raw = nullptr;
    if (const LSTATUS status = RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &raw))
        return Report(status, "RegOpenKeyExW");
    opened.reset(raw);
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD length = 256;
        const LSTATUS status =
            RegEnumKeyExW(opened.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) return 0;
        if (status != ERROR_SUCCESS) return Report(status, "RegEnumKeyExW");
        Print(Escape(std::wstring_view(name, length)) + "\n");
    }
}

}  // namespace wintool
