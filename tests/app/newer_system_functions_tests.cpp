// The functions Windows 7 SP1 lacks, looked up at run time: found where the system has them (Wine
// exports them), and on a system without them the fallbacks give the same DPI and load the same
// System32 files.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>

#include "app/newer_system_functions.h"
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

TEST(NewerSystemFunctions, WithoutThemTheWindowGetsTheSameDpi) {
    UniqueTestWindow window(CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr,
                                            nullptr, GetModuleHandleW(nullptr), nullptr));
    ASSERT_TRUE(window);
    const UINT perWindow = WindowDpi(window.get());
    EXPECT_EQ(perWindow, SystemFunctions().getDpiForWindow(window.get()));
    EXPECT_EQ(WindowDpi(window.get(), Windows7WithoutUpdates()), perWindow);
    EXPECT_EQ(SystemDpi(), perWindow);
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

}  // namespace
}  // namespace regtweak::test
