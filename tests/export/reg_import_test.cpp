// The .reg export imported by regedit must leave the registry exactly as OK leaves it. Both run from the
// same window state over the same earlier contents: OK through the engine in this process (its roots
// redirected to a scratch key), the import by regedit in a child process into a second scratch area
// named by the file's mapped roots.

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fake_form.h"
#include "platform/files/atomic_file.h"
#include "platform/registry/settings_registry.h"
#include "platform/registry/win32_store.h"
#include "platform/text/win32_text.h"
#include "platform/win32_handles.h"
#include "scratch_roots.h"
#include "settings/apply_settings.h"
#include "settings/export_plan.h"
#include "settings/reg_export.h"

namespace regtweak::testing {
namespace {

UniqueKey Create(HKEY base, const std::wstring& path) {
    UniqueKey key;
    const LSTATUS status = RegCreateKeyExW(base, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                           KEY_ALL_ACCESS, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) throw std::runtime_error("cannot create " + Narrow(path));
    return key;
}

void SetDword(HKEY base, const std::wstring& path, const wchar_t* name, DWORD value) {
    const UniqueKey key = Create(base, path);
    RegSetValueExW(key.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetSz(HKEY base, const std::wstring& path, const wchar_t* name, const std::wstring& text) {
    const UniqueKey key = Create(base, path);
    RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

const std::wstring kExplorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

// What both sides find before they run: stale values of every kind, a longer program list, a value
// that belongs to no setting, and the two Control Panel keys OK never creates.
void SeedEarlierState(HKEY currentUser, HKEY localMachine) {
    SetDword(currentUser, kExplorer, L"NoClose", 7);
    SetDword(currentUser, kExplorer, L"NoDrives", 0xFFFFFFFF);
    SetDword(currentUser, kExplorer, L"RestrictRun", 1);
    SetDword(currentUser, kExplorer, L"NotOurs", 3);
    for (int i = 1; i <= 5; ++i)
        SetSz(currentUser, kExplorer + L"\\RestrictRun", std::to_wstring(i).c_str(), L"old");
    SetSz(currentUser, L"Control Panel\\Desktop", L"MenuShowDelay", L"400");
    SetSz(currentUser, L"Control Panel\\Desktop\\WindowMetrics", L"MinAnimate", L"1");
    SetSz(localMachine, L"SYSTEM\\CurrentControlSet\\Control", L"WaitToKillServiceTimeout", L"5000");
}

struct Value {
    DWORD type;
    std::vector<BYTE> data;
    bool operator==(const Value&) const = default;
};
// Key path below the area (upper-cased, as the registry ignores case) -> value name -> value.
using Tree = std::map<std::wstring, std::map<std::wstring, Value>>;

std::wstring Upper(std::wstring text) {
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

void Dump(HKEY key, const std::wstring& path, Tree& tree) {
    auto& values = tree[Upper(path)];
    for (DWORD i = 0;; ++i) {
        std::array<wchar_t, 256> name{};
        auto nameLength = static_cast<DWORD>(name.size());
        std::vector<BYTE> data(std::size_t{64} * 1024);
        auto size = static_cast<DWORD>(data.size());
        DWORD type = 0;
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
            ERROR_SUCCESS)
            break;
        data.resize(size);
        values[Upper({name.data(), nameLength})] = Value{type, data};
    }
    for (DWORD i = 0;; ++i) {
        std::array<wchar_t, 256> name{};
        auto nameLength = static_cast<DWORD>(name.size());
        if (RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        UniqueKey sub;
        if (RegOpenKeyExW(key, name.data(), 0, KEY_READ, sub.put()) == ERROR_SUCCESS)
            Dump(sub.get(), path + L"\\" + std::wstring(name.data(), nameLength), tree);
    }
}

Tree DumpRoots(HKEY currentUser, HKEY localMachine) {
    Tree tree;
    Dump(currentUser, L"HKCU", tree);
    Dump(localMachine, L"HKLM", tree);
    return tree;
}

std::string Describe(const Tree& tree) {
    std::string out;
    for (const auto& [path, values] : tree) {
        out += Narrow(path) + "\n";
        for (const auto& [name, value] : values) {
            out += "  " + Narrow(name) + " type " + std::to_string(value.type) + ":";
            for (BYTE b : value.data) out += " " + std::to_string(b);
            out += "\n";
        }
    }
    return out;
}

DWORD RunRegedit(const std::wstring& file) {
    std::wstring command = L"regedit.exe /S \"" + file + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return GetLastError();
    const UniqueKernelHandle processHandle(process.hProcess);
    const UniqueKernelHandle threadHandle(process.hThread);
    WaitForSingleObject(process.hProcess, 60000);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    return exitCode;
}

struct ImportCase {
    const char* name;
    FormState (*state)();
};

FormState AllOff() {
    return {};
}

FormState AllOnWithValues() {
    FormState s;
    SetAll(s);
    Text(s, Box::DriveLetters) = "ACZ";
    Text(s, Box::MenuDelay) = "200";
    Text(s, Box::ServiceTimeout) = "20000";
    s.programs = {"C:\\Program Files\\Блокнот\\notepad.exe", "\\\\server\\share\\\"quoted\".exe", "calc.exe"};
    return s;
}

FormState AllOnEmpty() {
    FormState s;
    SetAll(s);
    return s;
}

// Every other mark, the program list among the cleared ones.
FormState Alternating() {
    FormState s = AllOnWithValues();
    for (int i = 0; i < static_cast<int>(kUserSettingCount); ++i) Set(s, List::User, i, i % 2 == 0);
    Clear(s, List::User, 15);
    Set(s, List::User, 3);
    return s;
}

// Texts no quoted .reg string can hold: they travel as raw REG_SZ bytes.
FormState ControlCharacters() {
    FormState s = AllOnWithValues();
    Text(s, Box::MenuDelay) = "12\r\n3";
    s.programs = {"a\tb.exe", "\"c:\\x\\\"", ""};
    return s;
}

class RegImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(RegImport, LeavesWhatOkLeaves) {
    const std::wstring importPath =
        L"Software\\RegTweakImport-" + std::to_wstring(GetCurrentProcessId()) + L"-" + Widen(GetParam().name);
    const UniqueKey importArea = Create(HKEY_CURRENT_USER, importPath);
    const UniqueKey importCurrentUser = Create(importArea.get(), L"HKCU");
    const UniqueKey importLocalMachine = Create(importArea.get(), L"HKLM");
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / (L"экспорт-" + Widen(GetParam().name) + L".reg");

    Tree ok, imported;
    {
        test::ScratchRoots roots;
        SeedEarlierState(roots.CurrentUser(), roots.LocalMachine());
        SeedEarlierState(importCurrentUser.get(), importLocalMachine.get());

        FakeForm form;
        form.state = GetParam().state();
        RegExportRoots mapped{"HKEY_CURRENT_USER\\" + Narrow(importPath) + "\\HKCU",
                              "HKEY_CURRENT_USER\\" + Narrow(importPath) + "\\HKLM"};
        WriteFileAtomically(Narrow(file.wstring()), RegFileBytes(ChooseAllSettings(form), mapped));

        Win32Store store;
        SettingsRegistry registry(store);
        registry.SelectRoot(PredefinedRoot::LocalMachine);
        ApplySettings(form, registry);

        EXPECT_EQ(RunRegedit(file.wstring()), 0u);
        ok = DumpRoots(roots.CurrentUser(), roots.LocalMachine());
        imported = DumpRoots(importCurrentUser.get(), importLocalMachine.get());
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, importPath.c_str());
    std::filesystem::remove(file);

    EXPECT_EQ(Describe(imported), Describe(ok));
    EXPECT_GT(ok.size(), 4u);  // the comparison saw the seeded keys, not two empty areas
}

INSTANTIATE_TEST_SUITE_P(
    States, RegImport,
    ::testing::Values(ImportCase{"AllOff", AllOff}, ImportCase{"AllOnWithValues", AllOnWithValues},
                      ImportCase{"AllOnEmpty", AllOnEmpty}, ImportCase{"Alternating", Alternating},
                      ImportCase{"ControlCharacters", ControlCharacters}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak::testing
