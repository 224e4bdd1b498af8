// The texts of the directory: each case typed out.

#include "platform/policy/directory_text.h"

#include <gtest/gtest.h>

namespace regtweak::testing {
namespace {

TEST(DirectoryVersion, ReadsTheSignedIntegerTheSchemaStores) {
    EXPECT_EQ(VersionFromDirectory("0"), 0u);
    EXPECT_EQ(VersionFromDirectory("65537"), 65537u);
    EXPECT_EQ(VersionFromDirectory("2147483647"), 0x7FFFFFFFu);
    // The user half at 32768 and above.
    EXPECT_EQ(VersionFromDirectory("-2147483648"), 0x80000000u);
    EXPECT_EQ(VersionFromDirectory("-65535"), 0xFFFF0001u);
    EXPECT_EQ(VersionFromDirectory("-1"), 0xFFFFFFFFu);
    for (const char* bad : {"", "-", "12a", "2147483648", "-2147483649", "99999999999", " 1", "+1"})
        EXPECT_EQ(VersionFromDirectory(bad), std::nullopt) << bad;
}

TEST(DirectoryVersion, WritesItBackAsTheSchemaStoresIt) {
    EXPECT_EQ(VersionForDirectory(0), "0");
    EXPECT_EQ(VersionForDirectory(65537), "65537");
    EXPECT_EQ(VersionForDirectory(0x80000000u), "-2147483648");
    EXPECT_EQ(VersionForDirectory(0xFFFF0001u), "-65535");
}

TEST(DirectoryFilter, EscapesWhatAFilterWouldReadAsItsOwn) {
    EXPECT_EQ(FilterValue("Классы"), "Классы");
    EXPECT_EQ(FilterValue("a*b(c)d\\e"), "a\\2ab\\28c\\29d\\5ce");
    EXPECT_EQ(FilterValue(std::string_view("a\0b", 3)), "a\\00b");
}

TEST(DirectoryNames, DomainOfItsNamingContext) {
    EXPECT_EQ(DomainOfNamingContext("DC=adtest,DC=lan"), "adtest.lan");
    EXPECT_EQ(DomainOfNamingContext("dc=school,dc=example, DC=org"), "school.example.org");
    EXPECT_EQ(DomainOfNamingContext("CN=Configuration,DC=adtest,DC=lan"), "adtest.lan");
}

TEST(DirectoryNames, ParentOfADistinguishedName) {
    EXPECT_EQ(ParentDnOf("CN=NTDS Settings,CN=DC1,CN=Servers,DC=adtest,DC=lan"),
              "CN=DC1,CN=Servers,DC=adtest,DC=lan");
    EXPECT_EQ(ParentDnOf("CN=a\\,b,CN=c"), "CN=c");
    EXPECT_EQ(ParentDnOf("DC=lan"), "");
}

TEST(DirectoryNames, FolderOnTheServerTheProgramWrites) {
    EXPECT_EQ(FolderOnServer("\\\\adtest.lan\\sysvol\\adtest.lan\\Policies\\{G}", "dc1.adtest.lan"),
              "\\\\dc1.adtest.lan\\sysvol\\adtest.lan\\Policies\\{G}");
    EXPECT_EQ(FolderOnServer("\\\\adtest.lan\\SysVol\\x", "127.0.0.1"), "\\\\127.0.0.1\\SysVol\\x");
    EXPECT_EQ(FolderOnServer("C:\\Policies\\{G}", "dc1"), "C:\\Policies\\{G}");
    EXPECT_EQ(FolderOnServer("\\\\host", "dc1"), "\\\\host");
}

}  // namespace
}  // namespace regtweak::testing
