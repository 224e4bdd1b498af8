// What the program carries besides its code: the manifest, the version information and the icon,
// read out of the built RegTweak.exe beside this test.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/win32/gdi_handles.h"
#include "platform/text/win32_text.h"
#include "platform/unique_handle.h"
#include "resources/resource_ids.h"
#include "tests/support/xml_tree.h"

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

// The manifest's namespaces, as Microsoft's "Application manifests" page gives each element's.
constexpr std::string_view kAsmV1 = "urn:schemas-microsoft-com:asm.v1";
constexpr std::string_view kAsmV3 = "urn:schemas-microsoft-com:asm.v3";
constexpr std::string_view kCompatibility = "urn:schemas-microsoft-com:compatibility.v1";
constexpr std::string_view kSettings2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings";
constexpr std::string_view kSettings2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings";

struct Step {
    std::string_view space;
    std::string_view name;
};

// The element at the end of path below the root, each step the only child of its namespace and name;
// null, with the test failed, where a step finds none or several.
const testing::XmlElement* Only(const testing::XmlElement& root, std::initializer_list<Step> path) {
    const testing::XmlElement* at = &root;
    std::string walked(root.name);
    for (const Step& step : path) {
        walked += "/" + std::string(step.name);
        const std::vector<const testing::XmlElement*> found = at->Children(step.space, step.name);
        if (found.size() != 1) {
            ADD_FAILURE() << walked << " {" << step.space << "}: " << found.size()
                          << " elements, expected one";
            return nullptr;
        }
        at = found.front();
    }
    return at;
}

// The reader the manifest tests walk with: a namespace reaches exactly the elements Windows gives it,
// and what is not well-formed is refused.
TEST(ManifestReader, ResolvesNamespacesAndRefusesWhatIsNotWellFormed) {
    const testing::XmlElement nested = testing::ReadXml(
        R"(<?xml version="1.0"?><!-- c --><a xmlns="u"><b xmlns="v"><c>x &amp; y</c></b><p:d xmlns:p="w"><e/></p:d></a>)");
    EXPECT_EQ(nested.space, "u");
    const auto* b = Only(nested, {{"v", "b"}});
    const auto* c = Only(nested, {{"v", "b"}, {"v", "c"}});
    const auto* e = Only(nested, {{"w", "d"}, {"u", "e"}});
    EXPECT_TRUE(b != nullptr && c != nullptr && e != nullptr);
    if (c != nullptr) {
        EXPECT_EQ(c->text, "x & y");
    }
    EXPECT_TRUE(nested.Children("u", "b").empty());

    for (const char* bad :
         {"<a><b></a>", "<a>", "<a x='1' x='2'/>", "<a/><b/>", "<p:a/>", "<a>&nbsp;</a>", ""}) {
        EXPECT_THROW(testing::ReadXml(bad), testing::XmlError) << bad;
    }
}

TEST_F(ProgramResources, ManifestAsksForCommonControls6PerMonitorDpiAndTheHighestLevel) {
    const std::string_view manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(manifest.empty());
    const testing::XmlElement root = testing::ReadXml(manifest);
    ASSERT_EQ(root.space, kAsmV1);
    ASSERT_EQ(root.name, "assembly");
    EXPECT_EQ(root.Attribute("manifestVersion"), "1.0");

    if (const auto* self = Only(root, {{kAsmV1, "assemblyIdentity"}})) {
        EXPECT_EQ(self->Attribute("type"), "win32");
        EXPECT_EQ(self->Attribute("processorArchitecture"), "amd64");
    }
    if (const auto* controls = Only(
            root, {{kAsmV1, "dependency"}, {kAsmV1, "dependentAssembly"}, {kAsmV1, "assemblyIdentity"}})) {
        const std::map<std::string, std::string, std::less<>> wanted{
            {"type", "win32"},      {"name", "Microsoft.Windows.Common-Controls"},
            {"version", "6.0.0.0"}, {"processorArchitecture", "*"},
            {"language", "*"},      {"publicKeyToken", "6595b64144ccf1df"}};
        EXPECT_EQ(controls->attributes, wanted);
    }
    if (const auto* level = Only(root, {{kAsmV3, "trustInfo"},
                                        {kAsmV3, "security"},
                                        {kAsmV3, "requestedPrivileges"},
                                        {kAsmV3, "requestedExecutionLevel"}})) {
        EXPECT_EQ(level->Attribute("level"), "highestAvailable");
        EXPECT_EQ(level->Attribute("uiAccess"), "false");
    }
    const std::initializer_list<Step> settings{{kAsmV3, "application"}, {kAsmV3, "windowsSettings"}};
    if (const auto* windowsSettings = Only(root, settings)) {
        // Windows 8.1 and 10 before 1607 read dpiAware; 1607 and later read dpiAwareness instead.
        const auto* aware = Only(*windowsSettings, {{kSettings2005, "dpiAware"}});
        const auto* awareness = Only(*windowsSettings, {{kSettings2016, "dpiAwareness"}});
        if (aware != nullptr) {
            EXPECT_EQ(aware->text, "true/pm");
        }
        if (awareness != nullptr) {
            EXPECT_EQ(awareness->text, "PerMonitorV2, PerMonitor");
        }
    }
}

TEST_F(ProgramResources, ManifestDeclaresWindows7Through10) {
    const testing::XmlElement root = testing::ReadXml(Resource(RT_MANIFEST, MAKEINTRESOURCEW(1)));
    const auto* application =
        Only(root, {{kCompatibility, "compatibility"}, {kCompatibility, "application"}});
    ASSERT_NE(application, nullptr);
    std::set<std::string> declared;
    for (const testing::XmlElement* os : application->Children(kCompatibility, "supportedOS")) {
        declared.insert(os->Attribute("Id"));
    }
    // The GUIDs of the "Application manifests" page: Windows 10 and 11, 8.1, 8, 7.
    EXPECT_EQ(declared,
              (std::set<std::string>{
                  "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                  "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}));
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
