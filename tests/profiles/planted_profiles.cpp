#include "planted_profiles.h"

#include <filesystem>
#include <stdexcept>

#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"

namespace regtweak::test {
namespace {

constexpr wchar_t kProfileList[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr wchar_t kFolderVariable[] = L"REGTWEAK_TEST_PROFILES";

UniqueKey OpenList(REGSAM access) {
    UniqueKey list;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfileList, 0, access, list.put()) != ERROR_SUCCESS)
        throw std::runtime_error("cannot open ProfileList");
    return list;
}

void SetValue(HKEY key, const wchar_t* name, DWORD type, const void* data, std::size_t size) {
    if (RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) !=
        ERROR_SUCCESS)
        throw std::runtime_error("cannot set a value of a planted entry");
}

// Every key's values below `key`, by path.
void ReadTree(HKEY key, const std::wstring& path, RegistrySnapshot& into) {
    auto& values = into[path];
    for (DWORD index = 0;; ++index) {
        wchar_t name[16384];
        DWORD nameLength = 16384;
        DWORD type = 0;
        DWORD size = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            break;
        std::vector<BYTE> data(size);
        nameLength = 16384;
        RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data.data(), &size);
        values[std::wstring(name, nameLength)] = {type, data};
    }
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        UniqueKey child;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, child.put()) == ERROR_SUCCESS)
            ReadTree(child.get(), path + L"\\" + name, into);
    }
}

}  // namespace

PlantedProfiles::PlantedProfiles(const std::vector<PlantedEntry>& entries) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) throw std::runtime_error("no temporary folder");
    const std::wstring folder =
        std::wstring(temp, length) + L"regtweak-profiles-" + std::to_wstring(GetCurrentProcessId());
    std::filesystem::create_directories(folder);
    folder_ = Narrow(folder);
    SetEnvironmentVariableW(kFolderVariable, folder.c_str());
    before_ = TakeSnapshot();
    try {
        for (const PlantedEntry& entry : entries) Plant(entry);
    } catch (...) {
        Restore();
        throw;
    }
}

PlantedProfiles::~PlantedProfiles() {
    if (!restored_) Restore();
}

RegistrySnapshot PlantedProfiles::TakeSnapshot() {
    RegistrySnapshot snapshot;
    ReadTree(OpenList(KEY_READ).get(), L"ProfileList", snapshot);
    return snapshot;
}

void PlantedProfiles::Plant(const PlantedEntry& entry) {
    const std::wstring key = Widen(entry.key);
    UniqueKey created;
    DWORD disposition = 0;
    if (RegCreateKeyExW(OpenList(KEY_CREATE_SUB_KEY).get(), key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, created.put(), &disposition) != ERROR_SUCCESS)
        throw std::runtime_error("cannot plant " + entry.key);
    if (disposition != REG_CREATED_NEW_KEY) {
        // Someone else's entry, or one a crashed run left: never changed, never deleted.
        throw std::runtime_error("ProfileList\\" + entry.key +
                                 " is there already; delete it by hand if a test left it");
    }
    planted_.push_back(key);
    const std::wstring folder = Widen(folder_) + L"\\" + Widen(entry.folder);
    std::filesystem::create_directories(folder);
    for (const std::string& file : entry.files) {
        const std::wstring path = folder + (folder.ends_with(L'\\') ? L"" : L"\\") + Widen(file);
        const UniqueKernelHandle made(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        if (made.get() == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot make " + Narrow(path));
    }
    if (entry.withPath) {
        const std::wstring path = L"%" + std::wstring(kFolderVariable) + L"%\\" + Widen(entry.folder);
        SetValue(created.get(), L"ProfileImagePath", REG_EXPAND_SZ, path.c_str(),
                 (path.size() + 1) * sizeof(wchar_t));
    }
    if (entry.state) {
        const DWORD state = *entry.state;
        SetValue(created.get(), L"State", REG_DWORD, &state, sizeof state);
    }
    if (!entry.centralProfile.empty()) {
        const std::wstring central = Widen(entry.centralProfile);
        SetValue(created.get(), L"CentralProfile", REG_SZ, central.c_str(),
                 (central.size() + 1) * sizeof(wchar_t));
    }
}

std::string PlantedProfiles::Restore() {
    restored_ = true;
    for (const std::wstring& key : planted_) RegDeleteTreeW(OpenList(KEY_ALL_ACCESS).get(), key.c_str());
    planted_.clear();
    std::error_code ignored;
    std::filesystem::remove_all(Widen(folder_), ignored);
    SetEnvironmentVariableW(kFolderVariable, nullptr);
    const RegistrySnapshot after = TakeSnapshot();
    std::string differences;
    for (const auto& [path, values] : before_) {
        const auto found = after.find(path);
        if (found == after.end())
            differences += "gone: " + Narrow(path) + "\n";
        else if (found->second != values)
            differences += "changed: " + Narrow(path) + "\n";
    }
    for (const auto& [path, values] : after) {
        if (!before_.contains(path)) differences += "left behind: " + Narrow(path) + "\n";
    }
    return differences;
}

}  // namespace regtweak::test
