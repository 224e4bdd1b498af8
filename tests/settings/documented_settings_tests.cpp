// The catalogue and the descriptions against an independent transcription of the documentation's tables:
// a caption, key, value name, kind, value box or description that differs by one character fails here,
// naming the row and the field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/window/descriptions.h"
#include "settings/catalogue.h"
#include "tests/support/documented_settings.h"

namespace regtweak {
namespace {

using testing::DocumentedKey;
using testing::DocumentedSetting;
using testing::kDocumentedKeys;
using testing::kDocumentedSettings;

std::string_view ListName(List list) {
    return list == List::User ? "User" : "Users";
}

std::string_view RootName(PredefinedRoot root) {
    return root == PredefinedRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

std::string_view KindName(Kind kind) {
    switch (kind) {
        case Kind::Flag:
            return "flag";
        case Kind::DriveMask:
            return "drive mask";
        case Kind::ProgramList:
            return "program list";
        case Kind::TextValue:
            return "text value";
        case Kind::TextFlag:
            return "text flag";
    }
    return "unknown kind";
}

std::string_view BoxName(Box box) {
    switch (box) {
        case Box::None:
            return "none";
        case Box::DriveLetters:
            return "drive-letter box Edit1";
        case Box::ServiceTimeout:
            return "service-timeout box Edit2";
        case Box::MenuDelay:
            return "menu-delay box Edit3";
        case Box::Programs:
            return "allowed-programs list ListBox1";
    }
    return "unknown box";
}

const DocumentedKey* DocumentedKeyNamed(std::string_view name) {
    const auto* found = std::find_if(kDocumentedKeys.begin(), kDocumentedKeys.end(),
                                     [name](const DocumentedKey& k) { return k.name == name; });
    return found == kDocumentedKeys.end() ? nullptr : found;
}

class DocumentedSettingRow : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DocumentedSettingRow, CatalogueAndDescriptionMatchTheDocumentation) {
    const DocumentedSetting& documented = kDocumentedSettings[GetParam()];
    // The catalogue is walked in the documentation's order, so row i of one is row i of the other.
    const Setting& s = kCatalogue[GetParam()];
    const std::string row = std::string(documented.list) + " " + std::to_string(documented.index) + ": ";

    EXPECT_EQ(ListName(s.list), documented.list) << row << "list";
    EXPECT_EQ(s.index, documented.index) << row << "index";
    EXPECT_EQ(s.caption, documented.caption) << row << "caption";
    EXPECT_EQ(s.value, documented.value) << row << "value name";
    EXPECT_EQ(KindName(s.kind), documented.kind) << row << "kind";
    EXPECT_EQ(BoxName(s.box), documented.box) << row << "value box";

    const DocumentedKey* key = DocumentedKeyNamed(documented.key);
    ASSERT_NE(key, nullptr) << row << "key " << documented.key << " is not among the documented keys";
    EXPECT_EQ(KeyPathOf(s.key).path, key->path) << row << "key (" << documented.key << ")";
    EXPECT_EQ(RootName(KeyPathOf(s.key).root), key->root) << row << "key's root (" << documented.key << ")";

    // Looked up the way the description pane looks it up, so a text under the wrong item fails too.
    const List list = documented.list == "User" ? List::User : List::Users;
    EXPECT_EQ(DescriptionOf(list, documented.index), documented.description) << row << "description";
}

INSTANTIATE_TEST_SUITE_P(Rows, DocumentedSettingRow,
                         ::testing::Range<std::size_t>(0, kDocumentedSettings.size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             const DocumentedSetting& d = kDocumentedSettings[info.param];
                             return std::string(d.list) + "_" + std::to_string(d.index) + "_" +
                                    std::string(d.value);
                         });

// The catalogue holds exactly the documented rows; the paired suite above checks each of them.
static_assert(kCatalogue.size() == kDocumentedSettings.size());
static_assert(kDescriptions.size() == kDocumentedSettings.size());

TEST(DocumentedKeys, EveryKeyPathRootAndCreationMatchesTheDocumentation) {
    ASSERT_EQ(kKeyPaths.size(), kDocumentedKeys.size());
    for (const DocumentedKey& documented : kDocumentedKeys) {
        const auto* found = std::find_if(kKeyPaths.begin(), kKeyPaths.end(),
                                         [&](const KeyPath& k) { return k.path == documented.path; });
        ASSERT_NE(found, kKeyPaths.end()) << documented.name << ": path " << documented.path << " is missing";
        EXPECT_EQ(RootName(found->root), documented.root) << documented.name << ": root";
        EXPECT_EQ(found->createdByLoading, documented.createdByLoading)
            << documented.name << ": created by loading";
        EXPECT_EQ(found->createdByApplying, documented.createdByApplying)
            << documented.name << ": created by applying";
    }
    EXPECT_EQ(KeyPathOf(kProgramListKey).path, DocumentedKeyNamed("RestrictRunKey")->path)
        << "the allowed-programs list's key";
}

}  // namespace
}  // namespace regtweak
