// Which editions apply local Group Policy, and where each local policy keeps its files.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/policy/group_policy_editions.h"
#include "platform/policy/local_policy_files.h"

namespace regtweak {
namespace {

// Two tables drive two parameterized suites, one asking whether a product type applies local
// policy, the other where a policy's files lie. Each row is a test of its own: gtest hands it to
// the body through GetParam, and a lambda at the end of the instantiation names the test after the
// row. The functions under test get plain values, a number or a folder with a kind and a SID, so
// the results do not depend on the Windows edition running the tests.
struct EditionCase {
    // Becomes the test's name, so it must be unique within its table and hold only letters, digits
    // and underscores, as gtest requires.
    const char* name;
    std::uint32_t productType;
    bool applies;
};

class Editions : public ::testing::TestWithParam<EditionCase> {};

// The table lists both outcomes, since neighbours differ: 0x65 is false, 0x67 true and 0x68 false,
// so a plain range check would fail here. The row with 0x00 fixes that an unknown type counts as
// applying policy.
TEST_P(Editions, HomeStarterAndCoreApplyNoLocalPolicy) {
    EXPECT_EQ(EditionAppliesLocalPolicies(GetParam().productType), GetParam().applies);
}

// Typed from the product types of GetProductInfo's documentation.
INSTANTIATE_TEST_SUITE_P(
    ProductTypes, Editions,
    ::testing::Values(EditionCase{"HomeBasic", 0x02, false}, EditionCase{"HomePremium", 0x03, false},
                      EditionCase{"HomeBasicN", 0x05, false}, EditionCase{"Starter", 0x0B, false},
                      EditionCase{"HomePremiumN", 0x1A, false}, EditionCase{"StarterN", 0x2F, false},
                      EditionCase{"StarterE", 0x42, false}, EditionCase{"HomeBasicE", 0x43, false},
                      EditionCase{"HomePremiumE", 0x44, false}, EditionCase{"CoreArm", 0x61, false},
                      EditionCase{"CoreN", 0x62, false}, EditionCase{"CoreCountrySpecific", 0x63, false},
                      EditionCase{"CoreSingleLanguage", 0x64, false}, EditionCase{"Core", 0x65, false},
                      EditionCase{"MobileCore", 0x68, false},
                      // Windows 8.1 with Bing, from winnt.h.
                      EditionCase{"CoreConnected", 0x6F, false}, EditionCase{"CoreConnectedN", 0x71, false},
                      EditionCase{"CoreConnectedSingleLanguage", 0x73, false},
                      EditionCase{"CoreConnectedCountrySpecific", 0x74, false},
                      // Between them: PRODUCT_PROFESSIONAL_WMC and PRODUCT_PROFESSIONAL_STUDENT.
                      EditionCase{"ProfessionalWmc", 0x67, true},
                      EditionCase{"ProfessionalStudent", 0x70, true}, EditionCase{"Ultimate", 0x01, true},
                      EditionCase{"Enterprise", 0x04, true}, EditionCase{"Business", 0x06, true},
                      EditionCase{"UltimateN", 0x1C, true}, EditionCase{"Professional", 0x30, true},
                      EditionCase{"Education", 0x79, true}, EditionCase{"StandardServer", 0x07, true},
                      EditionCase{"Unknown", 0x00, true}),
    [](const ::testing::TestParamInfo<EditionCase>& info) { return std::string(info.param.name); });

struct FolderCase {
    const char* name;
    LocalPolicyKind kind;
    // Filled only for the Account kind, where it names the folder under GroupPolicyUsers. The two
    // group rows leave it empty and still expect a SID folder, S-1-5-32-545 or S-1-5-32-544, so
    // that one must follow from the kind.
    const char* sid;
    const char* userPol;
};

class Folders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(Folders, EachPolicyHasItsFolderAndTheMachineHalfIsTheComputerPolicys) {
    const LocalPolicyFiles files =
        LocalPolicyFilesOf("C:\\Windows\\System32", GetParam().kind, GetParam().sid);
    EXPECT_EQ(files.UserPol(), GetParam().userPol);
    // Not a column of the table because it is the same for every kind: a policy under
    // GroupPolicyUsers still points to the Machine file under GroupPolicy.
    EXPECT_EQ(files.MachinePol(), "C:\\Windows\\System32\\GroupPolicy\\Machine\\Registry.pol");
}

INSTANTIATE_TEST_SUITE_P(
    Policies, Folders,
    ::testing::Values(
        FolderCase{"AllUsers", LocalPolicyKind::AllUsers, "",
                   "C:\\Windows\\System32\\GroupPolicy\\User\\Registry.pol"},
        FolderCase{"NonAdministrators", LocalPolicyKind::NonAdministrators, "",
                   "C:\\Windows\\System32\\GroupPolicyUsers\\S-1-5-32-545\\User\\Registry.pol"},
        FolderCase{"Administrators", LocalPolicyKind::Administrators, "",
                   "C:\\Windows\\System32\\GroupPolicyUsers\\S-1-5-32-544\\User\\Registry.pol"},
        FolderCase{"Account", LocalPolicyKind::Account, "S-1-5-21-1-2-3-1001",
                   "C:\\Windows\\System32\\GroupPolicyUsers\\S-1-5-21-1-2-3-1001\\User\\Registry.pol"}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace regtweak
