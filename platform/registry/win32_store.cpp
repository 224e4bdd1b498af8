#include "platform/registry/win32_store.h"

#include <windows.h>

#include <vector>

#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

HKEY ToHkey(KeyHandle key) {
    return reinterpret_cast<HKEY>(key);
}
KeyHandle ToHandle(HKEY key) {
    return reinterpret_cast<KeyHandle>(key);
}

bool IsStringType(std::uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The system adds a terminator to string data that lacks one when the unit just past the data is zero,
// and looks at the unit just before it for data under two bytes: it reads outside the caller's buffer.
// Framing the data with non-zero units keeps the read inside our own memory and the data as given.
constexpr std::size_t kFrame = sizeof(wchar_t);

// Reads one name by index into a buffer of capacity units, terminator included.
template <typename Enumerate>
Status EnumName(std::uint32_t capacity, std::string& name, Enumerate enumerate) {
    std::vector<wchar_t> buffer(capacity + 1);
    DWORD length = capacity;
    const LSTATUS status = enumerate(buffer.data(), &length);
    if (status == ERROR_SUCCESS) name = Narrow(std::wstring_view(buffer.data(), length));
    return status;
}

}  // namespace

KeyHandle Win32Store::Root(PredefinedRoot root) {
    return ToHandle(root == PredefinedRoot::CurrentUser ? userRoot_ : HKEY_LOCAL_MACHINE);
}

Status Win32Store::OpenKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    // RegOpenKeyExW documents only REG_OPTION_OPEN_LINK, but hands its options to the kernel's open,
    // whose REG_OPTION_BACKUP_RESTORE Microsoft documents (ZwOpenKeyEx); RegCreateKeyExW documents it
    // itself.
    HKEY opened = nullptr;
    const LSTATUS status =
        RegOpenKeyExW(ToHkey(base), Widen(path).c_str(), keyOptions_, KEY_ALL_ACCESS, &opened);
    key = status == ERROR_SUCCESS ? ToHandle(opened) : kNoKey;
    return status;
}

Status Win32Store::CreateKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    HKEY created = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(ToHkey(base), Widen(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE | keyOptions_,
                        KEY_ALL_ACCESS, nullptr, &created, nullptr);
    key = status == ERROR_SUCCESS ? ToHandle(created) : kNoKey;
    return status;
}

Status Win32Store::CloseKey(KeyHandle key) {
    return RegCloseKey(ToHkey(key));
}

Status Win32Store::QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                              std::uint32_t* size) {
    DWORD kind = REG_NONE;
    DWORD bytes = size ? *size : 0;
    const LSTATUS status = RegQueryValueExW(ToHkey(key), Widen(name).c_str(), nullptr, type ? &kind : nullptr,
                                            data, size ? &bytes : nullptr);
    if (type && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) *type = kind;
    if (size && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) *size = bytes;
    return status;
}

Status Win32Store::SetValue(KeyHandle key, std::string_view name, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t size) {
    const std::wstring wideName = Widen(name);
    if (!IsStringType(type) || !data)
        return RegSetValueExW(ToHkey(key), wideName.c_str(), 0, type, data, size);
    std::vector<std::uint8_t> framed(kFrame + size + kFrame, 0xFF);
    std::copy(data, data + size, framed.begin() + kFrame);
    return RegSetValueExW(ToHkey(key), wideName.c_str(), 0, type, framed.data() + kFrame, size);
}

Status Win32Store::DeleteValue(KeyHandle key, std::string_view name) {
    return RegDeleteValueW(ToHkey(key), Widen(name).c_str());
}

Status Win32Store::DeleteKey(KeyHandle base, std::string_view path) {
    return RegDeleteKeyW(ToHkey(base), Widen(path).c_str());
}

Status Win32Store::QueryInfo(KeyHandle key, KeyInfo& info) {
    DWORD subkeys = 0, maxSubkey = 0, values = 0, maxValueName = 0;
    const LSTATUS status = RegQueryInfoKeyW(ToHkey(key), nullptr, nullptr, nullptr, &subkeys, &maxSubkey,
                                            nullptr, &values, &maxValueName, nullptr, nullptr, nullptr);
    if (status == ERROR_SUCCESS) info = KeyInfo{subkeys, maxSubkey, values, maxValueName};
    return status;
}

Status Win32Store::EnumKey(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) {
    return EnumName(capacity, name, [&](wchar_t* buffer, DWORD* length) {
        return RegEnumKeyExW(ToHkey(key), index, buffer, length, nullptr, nullptr, nullptr, nullptr);
    });
}

Status Win32Store::EnumValue(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) {
    return EnumName(capacity, name, [&](wchar_t* buffer, DWORD* length) {
        return RegEnumValueW(ToHkey(key), index, buffer, length, nullptr, nullptr, nullptr, nullptr);
    });
}

}  // namespace regtweak
