#include "platform/profiles/profile_list.h"

#include <windows.h>

#include "platform/errors.h"
#include "platform/registry/win32_registry_text.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak {
namespace {

constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr DWORD kMaxKeyName = 255;  // the registry's limit on a key's name

[[noreturn]] void Fail(LSTATUS status) {
    const auto code = static_cast<std::uint32_t>(status);
    throw ESystemError(code, SystemMessage(code));
}

UniqueKey OpenProfileList() {
    UniqueKey list;
    if (const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, KEY_READ, list.put()))
        Fail(status);
    return list;
}

ProfileListEntry ReadEntry(HKEY list, std::wstring_view key) {
    ProfileListEntry entry;
    entry.key = Narrow(key);
    UniqueKey opened;
    if (RegOpenKeyExW(list, std::wstring(key).c_str(), 0, KEY_QUERY_VALUE, opened.put()) != ERROR_SUCCESS)
        return entry;
    std::wstring folder;
    if (ReadExpandedText(opened.get(), L"ProfileImagePath", folder) == ERROR_SUCCESS)
        entry.folder = Narrow(folder);
    DWORD state = 0;
    DWORD size = sizeof state;
    if (RegGetValueW(opened.get(), nullptr, L"State", RRF_RT_REG_DWORD, nullptr, &state, &size) ==
        ERROR_SUCCESS)
        entry.state = state;
    std::wstring central;
    if (ReadExpandedText(opened.get(), L"CentralProfile", central) == ERROR_SUCCESS)
        entry.centralProfile = Narrow(central);
    return entry;
}

}  // namespace

std::vector<ProfileListEntry> ReadProfileList() {
    const UniqueKey list = OpenProfileList();
    std::vector<ProfileListEntry> entries;
    for (DWORD index = 0;; ++index) {
        wchar_t key[kMaxKeyName + 1];
        DWORD length = kMaxKeyName + 1;
        const LSTATUS status =
            RegEnumKeyExW(list.get(), index, key, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS) Fail(status);
        entries.push_back(ReadEntry(list.get(), std::wstring_view(key, length)));
    }
    return entries;
}

std::string DefaultProfileFolder() {
    const UniqueKey list = OpenProfileList();
    std::wstring folder;
    if (const LSTATUS status = ReadExpandedText(list.get(), L"Default", folder)) Fail(status);
    return Narrow(folder);
}

}  // namespace regtweak
