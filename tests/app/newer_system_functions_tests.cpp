// The functions Windows 7 SP1 lacks, looked up at run time: found where the system has them (Wine
// exports them), and on a system without them the fallbacks give the same DPI, load the same System32
// files and keep the current folder out of the DLL search.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

#include "app/win32/newer_system_functions.h"
#include "platform/unique_handle.h"

namespace regtweak::test {
namespace {

using UniqueLibrary = UniqueHandle<HMODULE, &::FreeLibrary>;
using UniqueTestWindow = UniqueHandle<HWND, &::DestroyWindow>;

// The test program exports neither function: looking them up in it is a system without them.
NewerSystemFunctions Windows7WithoutUpdates() {
    return LookUpNewerSystemFunctions(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
}

std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return text;
}

std::wstring ModulePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size())));
    return Lower(path);
}

std::wstring System32Path(const wchar_t* fileName) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size())));
    return Lower(path + L'\\' + fileName);
}

TEST(NewerSystemFunctions, AreFoundWhereTheSystemExportsThem) {
    const NewerSystemFunctions& functions = SystemFunctions();
    EXPECT_NE(functions.setDefaultDllDirectories, nullptr);
    EXPECT_NE(functions.getDpiForWindow, nullptr);
    const NewerSystemFunctions none = Windows7WithoutUpdates();
    EXPECT_EQ(none.setDefaultDllDirectories, nullptr);
    EXPECT_EQ(none.getDpiForWindow, nullptr);
}

// CTest starts this test with the screen at a DPI other than 96 (tests/app/at_dpi.sh) and names it in
// REGTWEAK_TEST_DPI, so that a fallback answering 96 whatever the screen fails.
TEST(NewerSystemFunctions, WithoutThemTheWindowGetsTheScreensDpi) {
    const char* named = std::getenv("REGTWEAK_TEST_DPI");
    ASSERT_NE(named, nullptr) << "run through CTest, which sets the screen's DPI for this test";
    const auto screen = static_cast<UINT>(std::strtoul(named, nullptr, 10));
    ASSERT_NE(screen, UINT{USER_DEFAULT_SCREEN_DPI});
    UniqueTestWindow window(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(window);
    EXPECT_EQ(SystemFunctions().getDpiForWindow(window.get()), screen);
    EXPECT_EQ(WindowDpi(window.get()), screen);
    EXPECT_EQ(WindowDpi(window.get(), Windows7WithoutUpdates()), screen);
    EXPECT_EQ(SystemDpi(), screen);
}

TEST(NewerSystemFunctions, SystemLibrariesComeFromSystem32WithOrWithoutTheSearchFlags) {
    for (const NewerSystemFunctions& functions : {SystemFunctions(), Windows7WithoutUpdates()}) {
        UniqueLibrary library(LoadSystem32Library(L"comdlg32.dll", functions));
        ASSERT_TRUE(library) << GetLastError();
        EXPECT_EQ(ModulePath(library.get()), System32Path(L"comdlg32.dll"));
    }
    SetLastError(0);
    EXPECT_EQ(LoadSystem32Library(L"no-such-library.dll", Windows7WithoutUpdates()), nullptr);
    EXPECT_NE(GetLastError(), 0u);
}

// What the DLL search restriction asks of the system, by what the system has, recorded by fakes of
// the two calls: the search flags where they work, else an empty DLL folder.
std::vector<std::wstring>& SearchCalls() {
    static std::vector<std::wstring> calls;
    return calls;
}

BOOL WINAPI FlagsTaken(DWORD flags) {
    SearchCalls().push_back(L"SetDefaultDllDirectories " + std::to_wstring(flags));
    return TRUE;
}

BOOL WINAPI FlagsRefused(DWORD flags) {
    SearchCalls().push_back(L"SetDefaultDllDirectories " + std::to_wstring(flags));
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL WINAPI DllFolderSet(LPCWSTR folder) {
    SearchCalls().push_back(folder == nullptr ? L"SetDllDirectoryW null"
                                              : L"SetDllDirectoryW \"" + std::wstring(folder) + L"\"");
    return TRUE;
}

TEST(NewerSystemFunctions, TheDllSearchIsRestrictedByWhatTheSystemHas) {
    const std::wstring flags = L"SetDefaultDllDirectories " + std::to_wstring(LOAD_LIBRARY_SEARCH_SYSTEM32);
    const std::wstring emptyFolder = L"SetDllDirectoryW \"\"";
    struct SearchCase {
        const char* system;
        decltype(&::SetDefaultDllDirectories) setDefaultDllDirectories;
        std::vector<std::wstring> calls;
    };
    const SearchCase cases[] = {
        {"Windows 8 and later, or 7 SP1 with KB2533623", &FlagsTaken, {flags}},
        {"flags the system refuses", &FlagsRefused, {flags, emptyFolder}},
        {"Windows 7 SP1 without KB2533623", nullptr, {emptyFolder}},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.system);
        NewerSystemFunctions functions;
        functions.setDefaultDllDirectories = c.setDefaultDllDirectories;
        functions.setDllDirectory = &DllFolderSet;
        SearchCalls().clear();
        RestrictDllSearch(functions);
        EXPECT_EQ(SearchCalls(), c.calls);
    }
}

// The probe DLL is built into a folder of its own, which no DLL search holds unless told to.
std::wstring ProbeFolder() {
    const std::wstring exe = ModulePath(nullptr);
    return exe.substr(0, exe.find_last_of(L'\\') + 1) + L"dll_search_probe";
}

constexpr wchar_t kProbe[] = L"dll_search_probe.dll";

// What a test changes of the process's DLL search, put back: the DLL folder and the current folder.
class DllSearchRestored {
public:
    DllSearchRestored() {
        before_.resize(GetCurrentDirectoryW(static_cast<DWORD>(before_.size()), before_.data()));
    }
    ~DllSearchRestored() {
        SetDllDirectoryW(nullptr);
        SetCurrentDirectoryW(before_.c_str());
    }
    DllSearchRestored(const DllSearchRestored&) = delete;
    DllSearchRestored& operator=(const DllSearchRestored&) = delete;

private:
    std::wstring before_ = std::wstring(MAX_PATH, L'\0');
};

// The fallback's real call: SetDllDirectoryW(L"") leaves no DLL folder of anyone's in the search (Wine
// does that too; the current folder's removal below it does not).
TEST(NewerSystemFunctions, WithoutTheSearchFlagsNoDllFolderIsSearched) {
    const DllSearchRestored restored;
    ASSERT_TRUE(SetDllDirectoryW(ProbeFolder().c_str()));
    ASSERT_TRUE(UniqueLibrary(LoadLibraryW(kProbe))) << "the probe is not found through its DLL folder";

    RestrictDllSearch(Windows7WithoutUpdates());
    SetLastError(0);
    EXPECT_FALSE(UniqueLibrary(LoadLibraryW(kProbe)));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
    wchar_t folder[MAX_PATH] = L"unchanged";
    EXPECT_EQ(GetDllDirectoryW(MAX_PATH, folder), 0u);
    EXPECT_STREQ(folder, L"");
}

// Windows takes the current folder out of the search on SetDllDirectoryW(L"") ("If the parameter is an
// empty string, the call removes the current directory from the default DLL search order", the
// function's documentation); Wine 8 treats an empty DLL folder as none and keeps searching the
// current one.
TEST(NewerSystemFunctions, WithoutTheSearchFlagsTheCurrentFolderIsNotSearched_OnWindowsOnly) {
    const DllSearchRestored restored;
    ASSERT_TRUE(SetCurrentDirectoryW(ProbeFolder().c_str())) << GetLastError();
    ASSERT_TRUE(UniqueLibrary(LoadLibraryW(kProbe))) << "the probe is not found in the current folder";

    RestrictDllSearch(Windows7WithoutUpdates());
    SetLastError(0);
    EXPECT_FALSE(UniqueLibrary(LoadLibraryW(kProbe)));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
}

}  // namespace
}  // namespace regtweak::test
