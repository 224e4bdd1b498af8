// What the program carries besides its code: the manifest, the version information and the icon,
// read out of the built RegTweak.exe beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/gdi_handles.h"
#include "platform/unique_handle.h"
#include "platform/win32_text.h"
#include "resources/resource_ids.h"

namespace regtweak {
namespace {

using UniqueModule = UniqueHandle<HMODULE, &::FreeLibrary>;

std::wstring ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"RegTweak.exe";
}

class ProgramResources : public ::testing::Test {
protected:
    void SetUp() override {
        program_.reset(LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
        ASSERT_TRUE(program_) << "RegTweak.exe not found beside the test";
    }

    std::string_view Resource(LPCWSTR type, LPCWSTR name) const {
        const HRSRC found = FindResourceW(program_.get(), name, type);
        if (found == nullptr) return {};
        const HGLOBAL loaded = LoadResource(program_.get(), found);
        return {static_cast<const char*>(LockResource(loaded)), SizeofResource(program_.get(), found)};
    }

    UniqueModule program_;
};

TEST_F(ProgramResources, ManifestAsksForCommonControls6PerMonitorDpiAndTheHighestLevel) {
    const std::string_view manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    for (std::string_view wanted : {"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "PerMonitorV2",
                                    "level=\"highestAvailable\""}) {
        EXPECT_NE(manifest.find(wanted), std::string_view::npos) << wanted;
    }
}

TEST_F(ProgramResources, VersionNamesTheProgramInRussian) {
    const std::string_view block = Resource(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO));
    ASSERT_FALSE(block.empty());
    std::vector<char> copy(block.begin(), block.end());
    wchar_t* description = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\StringFileInfo\\041904B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_EQ(Narrow(std::wstring_view(description, length > 0 ? length - 1 : 0)), "Настройки реестра");
    VS_FIXEDFILEINFO* fixed = nullptr;
    ASSERT_TRUE(VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
}

TEST_F(ProgramResources, IconIsOne32By32ImageIn16Colours) {
    const std::string_view group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_REGTWEAK));
    ASSERT_GE(group.size(), 6u + 14u);
    const auto* bytes = reinterpret_cast<const unsigned char*>(group.data());
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), 1);    // one image
    EXPECT_EQ(bytes[6], 32);                     // width
    EXPECT_EQ(bytes[7], 32);                     // height
    EXPECT_EQ(bytes[8], 16);                     // colours
    EXPECT_EQ(bytes[12] | (bytes[13] << 8), 4);  // bits per pixel

    UniqueIcon icon(static_cast<HICON>(
        LoadImageW(program_.get(), MAKEINTRESOURCEW(IDI_REGTWEAK), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR)));
    EXPECT_TRUE(icon);
}

}  // namespace
}  // namespace regtweak
