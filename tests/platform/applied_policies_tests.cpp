// The Group Policy client's record of the objects it applied, read by the Windows machine: entries planted
// below HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Group Policy\State as the client leaves them (value
// names and numbering as observed on Windows), with HKLM redirected to a scratch key.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/policy/win32/local_policy_machine.h"
#include "platform/text/win32_text.h"
#include "scratch_roots.h"

namespace regtweak::test {
namespace {

constexpr wchar_t kState[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Group Policy\\State\\";

void PlantEntry(const std::wstring& list, const std::wstring& number, const std::wstring& name,
                const std::wstring& folder, const DWORD* link) {
    UniqueKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (list + L"\\" + number).c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
              ERROR_SUCCESS);
    const auto text = [&](const wchar_t* value, const std::wstring& data, DWORD type) {
        ASSERT_EQ(RegSetValueExW(key.get(), value, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    };
    text(L"DisplayName", name, REG_SZ);
    text(L"GPOName", L"{" + number + L"}", REG_SZ);
    text(L"FileSysPath", folder, REG_EXPAND_SZ);
    if (link != nullptr) {
        ASSERT_EQ(RegSetValueExW(key.get(), L"GPOLink", 0, REG_DWORD, reinterpret_cast<const BYTE*>(link),
                                 sizeof *link),
                  ERROR_SUCCESS);
    }
}

TEST(AppliedPolicies, AreReadInTheOrderTheClientNumberedThem) {
    const ScratchRoots roots;
    const std::wstring list = std::wstring(kState) + L"S-1-5-21-7-8-9-1001\\GPO-List";
    const DWORD local = 1;
    const DWORD domain = 3;
    // Made out of order, and past 9, so that an order by name alone would be wrong.
    PlantEntry(list, L"10", L"Одиннадцатая", L"\\\\corp\\SysVol\\corp\\Policies\\{K}\\User", &domain);
    PlantEntry(list, L"2", L"Классы", L"\\\\corp\\SysVol\\corp\\Policies\\{C}\\User", nullptr);
    PlantEntry(list, L"0", L"Local Group Policy", L"C:\\WINDOWS\\System32\\GroupPolicy\\User", &local);
    PlantEntry(list, L"1", L"Учителя", L"\\\\corp\\SysVol\\corp\\Policies\\{T}\\User", &domain);
    for (const wchar_t* number : {L"3", L"4", L"5", L"6", L"7", L"8", L"9"})
        PlantEntry(list, number, std::wstring(L"Политика ") + number,
                   std::wstring(L"\\\\corp\\SysVol\\corp\\Policies\\{") + number + L"}\\User", &domain);

    const std::vector<AppliedPolicyEntry> entries = ThisMachine().AppliedPolicies("S-1-5-21-7-8-9-1001");
    ASSERT_EQ(entries.size(), 11U);
    EXPECT_EQ(entries[0].displayName, "Local Group Policy");
    EXPECT_EQ(entries[0].gpoLink, 1U);
    EXPECT_EQ(entries[1].displayName, "Учителя");
    EXPECT_EQ(entries[1].gpoName, "{1}");
    EXPECT_EQ(entries[1].fileSysPath, "\\\\corp\\SysVol\\corp\\Policies\\{T}\\User");
    EXPECT_EQ(entries[2].displayName, "Классы");
    EXPECT_FALSE(entries[2].gpoLink.has_value());
    EXPECT_EQ(entries[10].displayName, "Одиннадцатая");
    EXPECT_EQ(entries[10].gpoLink, 3U);
}

TEST(AppliedPolicies, NoneAreRecordedOutsideADomain) {
    const ScratchRoots roots;
    EXPECT_TRUE(ThisMachine().AppliedPolicies("S-1-5-21-7-8-9-1001").empty());
    EXPECT_TRUE(ThisMachine().AppliedPolicies(LocalPolicyMachine::kComputerHalf).empty());
}

}  // namespace
}  // namespace regtweak::test
