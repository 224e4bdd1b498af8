#include "settings/reg_export.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "export_states.h"
#include "settings/catalogue.h"

namespace regtweak::testing {
namespace {

// The expectations are written with "\n"; the file has CRLF.
std::string Crlf(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

// Independent of the program's own conversion: the test decodes UTF-16LE by hand.
std::u16string DecodeUtf16Le(const std::vector<std::uint8_t>& bytes) {
    std::u16string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    return out;
}

constexpr std::string_view kAllOff = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer]
"NoClose"=-
"NoCommonGroups"=-
"NoDesktop"=-
"NoDrives"=-
"NoFavoritesMenu"=-
"NoFileMenu"=-
"NoFind"=-
"NoNetHood"=-
"NoRecentDocsMenu"=-
"NoRun"=-
"NoSaveSettings"=-
"NoSetFolders"=-
"NoSetTaskbar"=-
"NoTrayContextMenu"=-
"NoViewContextMenu"=-
"RestrictRun"=-
"NoLogOff"=-
"NoNetConnectDisconnect"=-
"NoPrinters"=-

[-HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer\RestrictRun]

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\System]
"NoDispCPL"=-
"NoDispAppearancePage"=-
"NoDispBackgroundPage"=-
"NoDispScrSavPage"=-
"NoDispSettingsPage"=-
"NoSecCPL"=-

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Network]
"NoEntireNetwork"=-
"NoNetSetup"=-

[HKEY_CURRENT_USER\Control Panel\Desktop]
"MenuShowDelay"=-

[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]
"MinAnimate"=-

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control]
"WaitToKillServiceTimeout"=-

)";

constexpr std::string_view kAllOnWithValues = R"(Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer]
"NoClose"=dword:00000001
"NoCommonGroups"=dword:00000001
"NoDesktop"=dword:00000001
"NoDrives"=dword:03ffffff
"NoFavoritesMenu"=dword:00000001
"NoFileMenu"=dword:00000001
"NoFind"=dword:00000001
"NoNetHood"=dword:00000001
"NoRecentDocsMenu"=dword:00000001
"NoRun"=dword:00000001
"NoSaveSettings"=dword:00000001
"NoSetFolders"=dword:00000001
"NoSetTaskbar"=dword:00000001
"NoTrayContextMenu"=dword:00000001
"NoViewContextMenu"=dword:00000001
"RestrictRun"=dword:00000001
"NoLogOff"=dword:00000001
"NoNetConnectDisconnect"=dword:00000001
"NoPrinters"=dword:00000001

[-HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer\RestrictRun]

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Explorer\RestrictRun]
"1"="C:\\Program Files\\Блокнот\\notepad.exe"
"2"="\\\\server\\share\\\"quoted\".exe"
"3"="calc.exe"

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\System]
"NoDispCPL"=dword:00000001
"NoDispAppearancePage"=dword:00000001
"NoDispBackgroundPage"=dword:00000001
"NoDispScrSavPage"=dword:00000001
"NoDispSettingsPage"=dword:00000001
"NoSecCPL"=dword:00000001

[HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Policies\Network]
"NoEntireNetwork"=dword:00000001
"NoNetSetup"=dword:00000001

[HKEY_CURRENT_USER\Control Panel\Desktop]
"MenuShowDelay"="200"

[HKEY_CURRENT_USER\Control Panel\Desktop\WindowMetrics]
"MinAnimate"="0"

[HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control]
"WaitToKillServiceTimeout"="20000"

)";

TEST(RegExport, AllOffDeletesEveryValueAndTheListKey) {
    EXPECT_EQ(RegFileText(AllOff()), Crlf(kAllOff));
}

TEST(RegExport, AllOnWritesEveryValueWithEscapedTexts) {
    EXPECT_EQ(RegFileText(AllOnWithValues()), Crlf(kAllOnWithValues));
}

// Parts of the file that differ from the two full states above, one line or section each.
struct FragmentCase {
    const char* name;
    Chosen (*state)();
    std::string_view fragment;
};

Chosen HighDriveBits() {
    Chosen chosen = AllOn();
    Named(chosen, "NoDrives").dword = -1;
    return chosen;
}

Chosen LineBreakInText() {
    Chosen chosen = AllOn();
    Named(chosen, "MenuShowDelay").text = "1\r\n2";
    return chosen;
}

Chosen OnlyListCleared() {
    Chosen chosen = AllOnWithValues();
    Named(chosen, "RestrictRun").mark = CheckMark::Cleared;
    return chosen;
}

class RegExportFragments : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(RegExportFragments, Appear) {
    const std::string text = RegFileText(GetParam().state());
    EXPECT_NE(text.find(Crlf(GetParam().fragment)), std::string::npos) << text;
}

constexpr std::string_view kListKey =
    "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]";

INSTANTIATE_TEST_SUITE_P(
    States, RegExportFragments,
    ::testing::Values(
        // An empty list still replaces the key: deleted, then recreated with nothing in it.
        FragmentCase{"EmptyListRecreatesAnEmptyKey", AllOn,
                     "[-HKEY_CURRENT_"
                     "USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]"
                     "\n\n[HKEY_CURRENT_"
                     "USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer\\RestrictRun]"
                     "\n\n["},
        FragmentCase{"EmptyBoxesStoreEmptyTexts", AllOn, "\"MenuShowDelay\"=\"\"\n"},
        FragmentCase{"EmptyDriveBoxStoresZero", AllOn, "\"NoDrives\"=dword:00000000\n"},
        FragmentCase{"MinAnimateStoresTheChosenText", AllOn, "\"MinAnimate\"=\"0\"\n"},
        FragmentCase{"NegativeMaskIsEightHexDigits", HighDriveBits, "\"NoDrives\"=dword:ffffffff\n"},
        FragmentCase{"LineBreakGoesAsRawBytes", LineBreakInText,
                     "\"MenuShowDelay\"=hex(1):31,00,0d,00,0a,00,32,00,00,00\n"},
        FragmentCase{"ClearedListRemovesSwitch", OnlyListCleared, "\"RestrictRun\"=-\n"}),

    [](const ::testing::TestParamInfo<FragmentCase>& info) { return std::string(info.param.name); });

TEST(RegExport, ClearedListKeyIsDeletedAndNotRecreated) {
    const std::string text = RegFileText(OnlyListCleared());
    EXPECT_NE(text.find("[-" + std::string(kListKey)), std::string::npos);
    EXPECT_EQ(text.find("\n[" + std::string(kListKey)), std::string::npos);
    EXPECT_EQ(text.find("\"1\"="), std::string::npos);
}

TEST(RegExport, RootsMapBelowOtherKeys) {
    const std::string text =
        RegFileText(AllOff(), {"HKEY_CURRENT_USER\\Scratch\\U", "HKEY_CURRENT_USER\\Scratch\\M"});
    EXPECT_NE(
        text.find("\n[HKEY_CURRENT_USER\\Scratch\\U\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
                  "Explorer]\r\n"),
        std::string::npos);
    EXPECT_NE(
        text.find(
            "\n[-HKEY_CURRENT_USER\\Scratch\\U\\Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
            "Explorer\\RestrictRun]\r\n"),
        std::string::npos);
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Scratch\\M\\SYSTEM\\CurrentControlSet\\Control]\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("HKEY_LOCAL_MACHINE"), std::string::npos);
}

TEST(RegExport, BytesAreUtf16LeWithByteOrderMarkAndCrlfOnly) {
    const std::vector<std::uint8_t> bytes = RegFileBytes(AllOnWithValues());
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes.size() % 2, 0u);

    const std::u16string text = DecodeUtf16Le({bytes.begin() + 2, bytes.end()});
    EXPECT_EQ(text.substr(0, 38), u"Windows Registry Editor Version 5.00\r\n");
    EXPECT_NE(text.find(u"\\\\Блокнот\\\\notepad.exe"), std::u16string::npos);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n') {
            ASSERT_TRUE(i > 0 && text[i - 1] == u'\r') << "bare LF at " << i;
        }
        if (text[i] == u'\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n') << "bare CR at " << i;
        }
    }
}

TEST(RegExport, SettingWithoutCatalogueRowIsRefused) {
    Chosen chosen = AllOff();
    chosen[3].setting = nullptr;
    EXPECT_THROW(RegFileText(chosen), std::invalid_argument);
}

}  // namespace
}  // namespace regtweak::testing
