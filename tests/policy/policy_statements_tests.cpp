// What the Group Policy client does with a value once it has processed a Registry.pol: one table of
// files, each form of Microsoft's format page and of [MS-GPREG] in the spellings they use, with the
// action expected and the entry that decides it typed out by hand. The statements a policy file put into
// the window makes are checked against the same forms.

#include "platform/policy/policy_statements.h"

#include <gtest/gtest.h>

#include "tests/support/policy_bytes.h"

namespace regtweak::testing {
namespace {

constexpr std::uint32_t kSz = 1, kDword = 4;
using Kind = ClientAction::Kind;

const std::u16string kPolicies = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
const std::u16string kExplorer = kPolicies + u"\\Explorer";
const char kExplorerKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";

struct ActionCase {
    const char* name;
    std::vector<PolEntry> entries;
    Kind kind;
    std::size_t entry;  // the deciding entry, unless Untouched
    bool soft = false;
    Bytes data = {};  // for Set
};

TEST(ClientAction, EveryFormOfTheFileAsTheClientCarriesItOut) {
    const std::vector<ActionCase> cases = {
        {"no entry at all", {}, Kind::Untouched, 0},
        {"another value of the key", {{kExplorer, u"NoFind", kDword, Dword(1)}}, Kind::Untouched, 0},
        {"the value", {{kExplorer, u"NoRun", kDword, Dword(1)}}, Kind::Set, 0, false, Dword(1)},
        {"the value spelt in other cases, its key too",
         {{u"SOFTWARE\\microsoft\\Windows\\CurrentVersion\\policies\\EXPLORER\\", u"norun", kDword,
           Dword(0)}},
         Kind::Set,
         0,
         false,
         Dword(0)},
        {"a later value wins",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"NoRun", kDword, Dword(0)}},
         Kind::Set,
         1,
         false,
         Dword(0)},
        {"\"**del.\"", {{kExplorer, u"**del.NoRun", kSz, Marker()}}, Kind::Deleted, 0},
        {"\"**Del.\" as the format page spells it",
         {{kExplorer, u"**Del.NoRun", kSz, Marker()}},
         Kind::Deleted,
         0},
        {"a value after its deletion",
         {{kExplorer, u"**del.NoRun", kSz, Marker()}, {kExplorer, u"NoRun", kDword, Dword(1)}},
         Kind::Set,
         1,
         false,
         Dword(1)},
        {"\"**delvals.\"",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"**delvals.", kSz, Marker()}},
         Kind::Deleted,
         1},
        {"\"**DelVals\" as the format page spells it",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"**DelVals", kSz, Marker()}},
         Kind::Deleted,
         1},
        {"\"**DelVals.\"", {{kExplorer, u"**DelVals.", kSz, Marker()}}, Kind::Deleted, 0},
        {"a value after \"**delvals.\"",
         {{kExplorer, u"**delvals.", kSz, Marker()}, {kExplorer, u"NoRun", kDword, Dword(1)}},
         Kind::Set,
         1,
         false,
         Dword(1)},
        {"\"**DeleteValues\" listing it among others",
         {{kExplorer, u"NoRun", kDword, Dword(1)},
          {kExplorer, u"**DeleteValues", kSz, Sz(u"NoFind; norun ;X")}},
         Kind::Deleted,
         1},
        {"\"**DeleteValues\" listing others only",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"**DeleteValues", kSz, Sz(u"NoFind;NoRunX")}},
         Kind::Set,
         0,
         false,
         Dword(1)},
        {"\"**DeleteKeys\" of the key, in the key above",
         {{kExplorer, u"NoRun", kDword, Dword(1)},
          {kPolicies, u"**DeleteKeys", kSz, Sz(u"System;Explorer ")}},
         Kind::Deleted,
         1},
        {"\"**DeleteKeys\" of a key further up, the key never named",
         {{u"Software\\Microsoft\\Windows", u"**DeleteKeys", kSz, Sz(u"CurrentVersion\\Policies")}},
         Kind::Deleted,
         0},
        {"\"**DeleteKeys\" of a key beside it",
         {{kPolicies, u"**DeleteKeys", kSz, Sz(u"Explorer2;Explore")}},
         Kind::Untouched,
         0},
        {"\"**DeleteKeys\" of a key below it",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"**DeleteKeys", kSz, Sz(u"RestrictRun")}},
         Kind::Set,
         0,
         false,
         Dword(1)},
        {"a value after its key's deletion",
         {{kPolicies, u"**DeleteKeys", kSz, Sz(u"Explorer")}, {kExplorer, u"NoRun", kDword, Dword(1)}},
         Kind::Set,
         1,
         false,
         Dword(1)},
        {"\"**soft.\" alone sets it where it is missing",
         {{kExplorer, u"**soft.NoRun", kDword, Dword(1)}},
         Kind::Set,
         0,
         true,
         Dword(1)},
        {"\"**soft.\" after the value leaves it",
         {{kExplorer, u"NoRun", kDword, Dword(0)}, {kExplorer, u"**soft.NoRun", kDword, Dword(1)}},
         Kind::Set,
         0,
         false,
         Dword(0)},
        {"\"**soft.\" after its deletion sets it",
         {{kExplorer, u"**del.NoRun", kSz, Marker()}, {kExplorer, u"**soft.NoRun", kDword, Dword(1)}},
         Kind::Set,
         1,
         false,
         Dword(1)},
        {"\"**SecureKey\" changes no value",
         {{kExplorer, u"NoRun", kDword, Dword(1)}, {kExplorer, u"**SecureKey", kDword, Dword(1)}},
         Kind::Set,
         0,
         false,
         Dword(1)},
        {"an entry naming only the key", {{kExplorer, u"", 0, Bytes{}}}, Kind::Untouched, 0},
        {"the value with no data only makes the key",
         {{kExplorer, u"NoRun", kDword, Bytes{}}},
         Kind::Untouched,
         0},
    };
    for (const ActionCase& c : cases) {
        const PolicyFile file = PolicyFile::Read(c.entries.empty() ? Bytes{} : PolFile(c.entries));
        const PolicyTree tree(file);
        const ClientAction action = ClientActionOn(file, tree, kExplorerKey, "NoRun");
        EXPECT_EQ(action.kind, c.kind) << c.name;
        if (c.kind == Kind::Untouched) continue;
        EXPECT_EQ(action.entry, c.entry) << c.name;
        EXPECT_EQ(action.soft, c.soft) << c.name;
        if (c.kind == Kind::Set) {
            EXPECT_EQ(action.data, c.data) << c.name;
        }
    }
}

TEST(ClientAction, TheEntriesActingOnAValueOrAWholeKey) {
    const PolicyFile file = PolicyFile::Read(PolFile({
        {kExplorer, u"NoRun", kDword, Dword(1)},              // 0: the value
        {kExplorer, u"NoFind", kDword, Dword(1)},             // 1: another value of the key
        {kExplorer + u"\\RestrictRun", u"1", kSz, Sz(u"a")},  // 2: a key below
        {kPolicies, u"**DeleteKeys", kSz, Sz(u"System")},     // 3: another key deleted
        {kExplorer, u"**DeleteValues", kSz, Sz(u"NoFind")},   // 4: the other value deleted
        {kExplorer, u"**delvals.", kSz, Marker()},            // 5: every value
        {kPolicies, u"**DeleteKeys", kSz, Sz(u"Explorer")},   // 6: the key deleted
    }));
    const PolicyTree tree(file);
    EXPECT_EQ(EntriesActingOn(file, tree, kExplorerKey, "NoRun"), (std::vector<std::size_t>{0, 5, 6}));
    EXPECT_EQ(EntriesActingOn(file, tree, kExplorerKey, {}), (std::vector<std::size_t>{0, 1, 4, 5, 6}));
    EXPECT_EQ(
        EntryText(file, 4),
        "\"**DeleteValues\" = \"NoFind\" (раздел Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
        "Explorer)");
    EXPECT_EQ(EntryText(file, 5),
              "\"**delvals.\" (раздел Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\"
              "Explorer)");
}

// A policy put into the window reads the same forms as the client carries them out.
TEST(PolicyStatements, TheInstructionsAsTheStatementsTheyMake) {
    using Action = RegStatement::Action;
    const PolicyFile file = PolicyFile::Read(PolFile({
        {kExplorer, u"NoRun", kDword, Dword(1)},
        {kExplorer, u"**Del.NoFind", kSz, Marker()},
        {kExplorer + u"\\\\RestrictRun\\", u"**DelVals", kSz, Marker()},
        {kExplorer, u"**DeleteValues", kSz, Sz(u"NoClose; NoDesktop")},
        {kPolicies, u"**DeleteKeys", kSz, Sz(u"System;Network")},
        {kExplorer, u"**soft.NoLogOff", kDword, Dword(1)},
        {kExplorer, u"**SecureKey", kDword, Dword(1)},
    }));
    const std::string explorer = kExplorerKey;
    const std::string policies = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies";
    struct Expected {
        Action action;
        std::string key;
        std::string name;
    };
    const std::vector<Expected> expected = {
        {Action::SetValue, explorer, "NoRun"},
        {Action::DeleteValue, explorer, "NoFind"},
        {Action::DeleteAllValues, explorer + "\\RestrictRun", ""},
        {Action::DeleteValue, explorer, "NoClose"},
        {Action::DeleteValue, explorer, "NoDesktop"},
        {Action::DeleteKey, policies + "\\System", ""},
        {Action::DeleteKey, policies + "\\Network", ""},
        {Action::PolicyInstruction, explorer, "**soft.NoLogOff"},
        {Action::PolicyInstruction, explorer, "**SecureKey"},
    };
    const std::vector<RegStatement> statements = PolicyStatements(file, PredefinedRoot::CurrentUser);
    ASSERT_EQ(statements.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(statements[i].action, expected[i].action) << i;
        EXPECT_EQ(statements[i].key, expected[i].key) << i;
        EXPECT_EQ(statements[i].name, expected[i].name) << i;
        EXPECT_EQ(statements[i].root, PredefinedRoot::CurrentUser) << i;
    }
    // Each placed at its entry: the two deletions of one "**DeleteValues" at the same byte.
    EXPECT_EQ(statements[3].place, statements[4].place);
    EXPECT_EQ(statements[3].place.number, file.Source(3).begin);
    EXPECT_EQ(statements[0].data, Dword(1));
}

}  // namespace
}  // namespace regtweak::testing
