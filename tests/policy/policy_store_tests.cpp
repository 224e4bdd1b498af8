// The policy store: what a policy file reads as through the raw store, and what Write() makes of the
// file again. The program's own values here are a small made-up set, so the rules show on their own.

#include "platform/policy/policy_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "platform/registry/settings_registry.h"
#include "tests/support/policy_bytes.h"

namespace regtweak::testing {
namespace {

using namespace std::literals;

constexpr std::uint32_t kSz = 1, kDword = 4;

// Mine\Flag and Mine\Text are the program's (a cleared one stated as "**del." in the first, left out
// in the second), Mine\List is its whole key.
std::vector<OwnedPolicyValue> Owned() {
    return {
        {PredefinedRoot::CurrentUser, "Software\\Policies\\Mine", "Flag", true},
        {PredefinedRoot::CurrentUser, "Software\\Policies\\Mine\\List", "", true},
        {PredefinedRoot::CurrentUser, "Control Panel\\Mine", "Text", false},
        {PredefinedRoot::LocalMachine, "SYSTEM\\Mine", "Machine", false},
    };
}

struct Reads {
    explicit Reads(RegistryStore& store) : registry(store) {}
    std::optional<std::int32_t> Dword(std::string_view key, std::string_view name) {
        if (!registry.OpenPath(key, false)) return std::nullopt;
        return registry.TryReadDword(name);
    }
    std::optional<std::string> Text(std::string_view key, std::string_view name) {
        if (!registry.OpenPath(key, false) || !registry.HasValue(name)) return std::nullopt;
        return registry.ReadText(name);
    }
    std::vector<std::string> Names(std::string_view key) {
        std::vector<std::string> names;
        if (registry.OpenPath(key, false)) registry.ListValueNames(names);
        return names;
    }
    std::vector<std::string> Subkeys(RegistryStore& store, std::string_view key) {
        std::vector<std::string> names;
        KeyHandle handle = kNoKey;
        if (store.OpenKey(store.Root(PredefinedRoot::CurrentUser), key, handle) != kSuccess) return names;
        std::string name;
        for (std::uint32_t i = 0; store.EnumKey(handle, i, 256, name) == kSuccess; ++i) names.push_back(name);
        store.CloseKey(handle);
        return names;
    }
    SettingsRegistry registry;
};

TEST(PolicyStoreReads, EntriesReadAsTheRegistryWouldOnceApplied) {
    const std::u16string key = u"Software\\Policies\\Vendor";
    PolicyStore store(PolicyFile::Read(PolFile({
                          {key, u"Number", kDword, Dword(7)},
                          {key, u"Text", kSz, Sz(u"текст")},
                          {key, u"Deleted", kDword, Dword(1)},
                          {key, u"**del.Deleted", kSz, Marker()},
                          {key, u"**DEL.NeverSet", kSz, Marker()},
                          {key, u"Listed1", kDword, Dword(1)},
                          {key, u"Listed2", kDword, Dword(2)},
                          {key, u"**DeleteValues", kSz, Sz(u"Listed1; Listed2")},
                          {key, u"**soft.Number", kDword, Dword(99)},
                          {key, u"**soft.Soft", kDword, Dword(5)},
                          {key, u"**SecureKey", kDword, Dword(1)},
                          {key, u"**unknown.Number", kDword, Dword(98)},
                          {key, u"Empty", kSz, Bytes{}},
                          {key, u"", kSz, Sz(u"default")},
                      })),
                      {}, {});
    Reads reads(store);
    EXPECT_EQ(reads.Dword("\\Software\\Policies\\Vendor", "Number"), 7);
    EXPECT_EQ(reads.Text("\\Software\\Policies\\Vendor", "Text"), "текст");
    EXPECT_EQ(reads.Dword("\\Software\\Policies\\Vendor", "Soft"), 5);
    // A value name, type, size or data that is missing or zero makes only the key.
    EXPECT_EQ(reads.Names("\\software\\POLICIES\\vendor"),
              (std::vector<std::string>{"Number", "Text", "Soft"}));
}

TEST(PolicyStoreReads, DelvalsEmptiesTheKeyBeforeTheEntriesAfterIt) {
    const std::u16string list = u"Software\\Policies\\Vendor\\List";
    PolicyStore store(PolicyFile::Read(PolFile({
                          {list, u"Stale", kSz, Sz(u"old")},
                          {list, u"**delvals.", kSz, Marker()},
                          {list, u"1", kSz, Sz(u"a.exe")},
                          {list, u"2", kSz, Sz(u"b.exe")},
                          {list, u"1", kSz, Sz(u"c.exe")},  // replacing keeps its place
                      })),
                      {}, {});
    Reads reads(store);
    EXPECT_EQ(reads.Names("\\" + std::string("Software\\Policies\\Vendor\\List")),
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(reads.Text("\\Software\\Policies\\Vendor\\List", "1"), "c.exe");
}

TEST(PolicyStoreReads, KeysFollowTheFileWithDeleteKeysTakingWholeSubtrees) {
    PolicyStore store(PolicyFile::Read(PolFile({
                          {u"Software\\Policies\\Vendor\\Zeta", u"V", kDword, Dword(1)},
                          {u"Software\\Policies\\Vendor\\Alpha\\Deep", u"V", kDword, Dword(2)},
                          {u"SOFTWARE\\policies\\VENDOR\\zeta", u"W", kDword, Dword(3)},
                          {u"Software\\Policies\\Vendor\\Gone\\Below", u"V", kDword, Dword(4)},
                          {u"Software\\Policies\\Vendor", u"**DeleteKeys", kSz, Sz(u"Gone;Alpha")},
                          {u"Software\\Policies\\Vendor\\Alpha", u"Again", kDword, Dword(5)},
                      })),
                      {}, {});
    Reads reads(store);
    // First spelled first: the keys enumerate in the order the file first names them.
    EXPECT_EQ(reads.Subkeys(store, "Software\\Policies\\Vendor"),
              (std::vector<std::string>{"Zeta", "Alpha"}));
    EXPECT_EQ(reads.Names("\\Software\\Policies\\Vendor\\Zeta"), (std::vector<std::string>{"V", "W"}));
    EXPECT_EQ(reads.Subkeys(store, "Software\\Policies\\Vendor\\Alpha"), std::vector<std::string>{});
    EXPECT_EQ(reads.Names("\\Software\\Policies\\Vendor\\Alpha"), (std::vector<std::string>{"Again"}));
}

TEST(PolicyStoreReads, TheMachineFileIsTheMachineRoot) {
    PolicyStore store(PolicyFile::Read({}),
                      PolicyFile::Read(PolFile({{u"SYSTEM\\Mine", u"Machine", kSz, Sz(u"m")}})), {});
    Reads reads(store);
    reads.registry.SelectRoot(PredefinedRoot::LocalMachine);
    EXPECT_EQ(reads.Text("\\SYSTEM\\Mine", "Machine"), "m");
    reads.registry.SelectRoot(PredefinedRoot::CurrentUser);
    EXPECT_EQ(reads.Text("\\SYSTEM\\Mine", "Machine"), std::nullopt);
}

TEST(PolicyStoreReads, TheProgramsKeysAreThereToOpenEvenWhenTheFileNamesNone) {
    PolicyStore store(PolicyFile::Read({}), PolicyFile::Read({}), Owned());
    SettingsRegistry registry(store);
    EXPECT_TRUE(registry.OpenPath("\\Control Panel\\Mine", false));
    EXPECT_FALSE(registry.HasValue("Text"));
    EXPECT_FALSE(registry.OpenPath("\\Control Panel\\Other", false));
}

// ---- Write() ----------------------------------------------------------------------------------------

struct Fixture {
    // Other programs' entries around and among the program's own, in forms of all kinds.
    static Bytes UserFile() {
        return PolFile({
            {u"Software\\Policies\\Other", u"A", kDword, Dword(1)},
            {u"Software\\Policies\\Mine", u"Flag", kDword, Dword(1)},
            {u"Software\\Policies\\Mine", u"OtherValue", kSz, Sz(u"keep")},
            {u"software\\policies\\MINE", u"**Del.flag", kSz, Marker()},
            {u"Software\\Policies\\Mine", u"**soft.Flag", kDword, Dword(9)},
            {u"Software\\Policies\\Mine\\List", u"**delvals.", kSz, Marker()},
            {u"Software\\Policies\\Mine\\List", u"1", kSz, Sz(u"a.exe")},
            {u"Software\\Policies\\Mine\\List\\Sub", u"1", kSz, Sz(u"below")},
            {u"Control Panel\\Mine", u"**del.Text", kSz, Marker()},
            {u"Software\\Policies\\Other", u"B", kDword, Dword(2)},
        });
    }
    // What stays when Flag's entries are kept and the list's and Text's are written anew.
    static Bytes KeptAndFlag() {
        return Joined({
            Encoded({u"Software\\Policies\\Other", u"A", kDword, Dword(1)}),
            Encoded({u"Software\\Policies\\Mine", u"Flag", kDword, Dword(1)}),
            Encoded({u"Software\\Policies\\Mine", u"OtherValue", kSz, Sz(u"keep")}),
            Encoded({u"software\\policies\\MINE", u"**Del.flag", kSz, Marker()}),
            Encoded({u"Software\\Policies\\Mine", u"**soft.Flag", kDword, Dword(9)}),
            Encoded({u"Software\\Policies\\Mine\\List\\Sub", u"1", kSz, Sz(u"below")}),
            Encoded({u"Software\\Policies\\Other", u"B", kDword, Dword(2)}),
        });
    }
    // What stays when Flag and the list are written anew and Text's entry is kept.
    static Bytes KeptWithoutFlag() {
        return Joined({
            Encoded({u"Software\\Policies\\Other", u"A", kDword, Dword(1)}),
            Encoded({u"Software\\Policies\\Mine", u"OtherValue", kSz, Sz(u"keep")}),
            Encoded({u"Software\\Policies\\Mine\\List\\Sub", u"1", kSz, Sz(u"below")}),
            Encoded({u"Control Panel\\Mine", u"**del.Text", kSz, Marker()}),
            Encoded({u"Software\\Policies\\Other", u"B", kDword, Dword(2)}),
        });
    }
};

TEST(PolicyStoreWrite, KeepsOtherEntriesInOrderAndPutsTheProgramsOwnAfterThem) {
    PolicyStore store(PolicyFile::Read(Fixture::UserFile()), PolicyFile::Read({}), Owned());
    SettingsRegistry registry(store);
    ASSERT_TRUE(registry.OpenPath("\\Software\\Policies\\Mine\\List", false));
    registry.WriteText("2", "b.exe");
    ASSERT_TRUE(registry.OpenPath("\\Control Panel\\Mine", false));
    registry.WriteText("Text", "200");

    const PolicyStore::Written user = store.Write(PredefinedRoot::CurrentUser);
    // Flag was not written: its entries stay as they were, the soft one among them.
    EXPECT_EQ(user.file.Bytes(),
              Joined({PolHeader(), Fixture::KeptAndFlag(),
                      Encoded({u"Software\\Policies\\Mine\\List", u"**delvals.", kSz, Marker()}),
                      Encoded({u"Software\\Policies\\Mine\\List", u"1", kSz, Sz(u"a.exe")}),
                      Encoded({u"Software\\Policies\\Mine\\List", u"2", kSz, Sz(u"b.exe")}),
                      Encoded({u"Control Panel\\Mine", u"Text", kSz, Sz(u"200")})}));
    EXPECT_TRUE(user.changed);
}

TEST(PolicyStoreWrite, ADeletionStatesWhatTheFileStatedAndTakesItsSoftEntry) {
    PolicyStore store(PolicyFile::Read(Fixture::UserFile()), PolicyFile::Read({}), Owned());
    {
        SettingsRegistry registry(store);
        ASSERT_TRUE(registry.OpenPath("\\Software\\Policies\\Mine", false));
        registry.RemoveValue("Flag");
        EXPECT_TRUE(registry.RemoveKeyTree("\\Software\\Policies\\Mine\\List\\Sub"));
        EXPECT_TRUE(registry.RemoveKeyTree("\\Software\\Policies\\Mine\\List"));
    }
    EXPECT_EQ(store.Write(PredefinedRoot::CurrentUser).file.Bytes(),
              Joined({PolHeader(), Fixture::KeptWithoutFlag(),
                      Encoded({u"Software\\Policies\\Mine", u"**del.Flag", kSz, Marker()}),
                      Encoded({u"Software\\Policies\\Mine\\List", u"**delvals.", kSz, Marker()})}));
}

// What Write() makes of one owned value for each way of writing it, over a file that states it and
// over one that does not.
TEST(PolicyStoreWrite, EachWayOfWritingAnOwnedValue) {
    const Bytes flagSet = Encoded({u"Software\\Policies\\Mine", u"Flag", kDword, Dword(1)});
    const Bytes flagDeleted = Encoded({u"Software\\Policies\\Mine", u"**del.Flag", kSz, Marker()});
    const Bytes other = Encoded({u"Software\\Policies\\Other", u"A", kDword, Dword(1)});
    struct Case {
        const char* name;
        Bytes file;
        OwnedWrite how;
        bool setInView;
        Bytes written;
    };
    const Case cases[] = {
        {"as read keeps the value", Joined({PolHeader(), flagSet, other}), OwnedWrite::AsRead, false,
         Joined({PolHeader(), flagSet, other})},
        {"as read keeps the deletion", Joined({PolHeader(), flagDeleted}), OwnedWrite::AsRead, true,
         Joined({PolHeader(), flagDeleted})},
        {"stated with a value", Joined({PolHeader(), other}), OwnedWrite::Stated, true,
         Joined({PolHeader(), other, flagSet})},
        {"stated without a value is the deletion", Joined({PolHeader(), flagSet, other}), OwnedWrite::Stated,
         false, Joined({PolHeader(), other, flagDeleted})},
        {"unstated takes every entry away", Joined({PolHeader(), flagSet, other, flagDeleted}),
         OwnedWrite::Unstated, false, Joined({PolHeader(), other})},
        {"unstated writes no value even when the view has one", Joined({PolHeader(), other}),
         OwnedWrite::Unstated, true, Joined({PolHeader(), other})},
    };
    for (const Case& c : cases) {
        PolicyStore store(PolicyFile::Read(c.file), PolicyFile::Read({}), Owned());
        {
            SettingsRegistry registry(store);
            ASSERT_TRUE(registry.OpenPath("\\Software\\Policies\\Mine", false));
            if (c.setInView) {
                registry.WriteDword("Flag", 1);
            } else {
                registry.RemoveValue("Flag");
            }
        }
        store.SetOwnedWrite(PredefinedRoot::CurrentUser, "software\\policies\\mine", "FLAG", c.how);
        const PolicyStore::Written written = store.Write(PredefinedRoot::CurrentUser);
        EXPECT_EQ(written.file.Bytes(), c.written) << c.name;
        EXPECT_EQ(written.changed, c.written != c.file) << c.name;
    }
    PolicyStore store(PolicyFile::Read({}), PolicyFile::Read({}), Owned());
    EXPECT_THROW(store.SetOwnedWrite(PredefinedRoot::CurrentUser, "Software\\Policies\\Mine", "Other",
                                     OwnedWrite::Stated),
                 std::invalid_argument);
}

// Whether a file says anything about a value, as the client would leave it.
TEST(PolicyStoreStatements, WhatAFileStatesAboutAnOwnedValue) {
    const std::u16string mine = u"Software\\Policies\\Mine";
    struct Case {
        const char* name;
        std::vector<PolEntry> entries;
        bool flagStated;
        bool listStated;
    };
    const std::vector<Case> cases = {
        {"a missing file", {}, false, false},
        {"another value of the key", {{mine, u"OtherValue", kDword, Dword(1)}}, false, false},
        {"the value set", {{mine, u"FLAG", kDword, Dword(0)}}, true, false},
        {"the value deleted", {{mine, u"**del.flag", kSz, Marker()}}, true, false},
        {"the value soft", {{mine, u"**soft.Flag", kDword, Dword(1)}}, true, false},
        {"every value of the key deleted", {{mine, u"**delvals.", kSz, Marker()}}, true, false},
        {"the value listed for deletion", {{mine, u"**DeleteValues", kSz, Sz(u"A; Flag")}}, true, false},
        {"another value listed for deletion", {{mine, u"**DeleteValues", kSz, Sz(u"A;Flags")}}, false, false},
        // The client deletes the key with everything below it, the list's key included.
        {"the key deleted from above",
         {{mine, u"Flag", kDword, Dword(1)}, {u"Software\\Policies", u"**DeleteKeys", kSz, Sz(u"Mine")}},
         true,
         true},
        {"the key deleted from above, never named itself",
         {{u"Software\\Policies", u"**DeleteKeys", kSz, Sz(u"Other;Mine ")}},
         true,
         true},
        {"a key beside it deleted",
         {{u"Software\\Policies", u"**DeleteKeys", kSz, Sz(u"Min")}},
         false,
         false},
        {"a key below it deleted", {{mine, u"**DeleteKeys", kSz, Sz(u"List")}}, false, true},
        {"the list emptied", {{mine + u"\\List", u"**delvals.", kSz, Marker()}}, false, true},
        {"the list key named alone", {{mine + u"\\List", u"", 0, Bytes{}}}, false, true},
    };
    for (const Case& c : cases) {
        PolicyStore store(PolicyFile::Read(c.entries.empty() ? Bytes{} : PolFile(c.entries)),
                          PolicyFile::Read({}), Owned());
        EXPECT_EQ(store.StatedInFile(PredefinedRoot::CurrentUser, "Software\\Policies\\Mine", "Flag"),
                  c.flagStated)
            << c.name;
        EXPECT_EQ(store.StatedInFile(PredefinedRoot::CurrentUser, "Software\\Policies\\Mine\\List", ""),
                  c.listStated)
            << c.name;
        EXPECT_FALSE(
            store.StatedInFile(PredefinedRoot::CurrentUser, "Software\\Policies\\Mine", "OtherValue"))
            << c.name;
    }
}

TEST(PolicyStoreWrite, AFileWrittenOnceIsAFixedPoint) {
    PolicyStore first(PolicyFile::Read(Fixture::UserFile()), PolicyFile::Read({}), Owned());
    const Bytes once = first.Write(PredefinedRoot::CurrentUser).file.Bytes();
    PolicyStore second(PolicyFile::Read(once), PolicyFile::Read({}), Owned());
    const PolicyStore::Written again = second.Write(PredefinedRoot::CurrentUser);
    EXPECT_EQ(again.file.Bytes(), once);
    EXPECT_FALSE(again.changed);
}

TEST(PolicyStoreWrite, AMissingFileThatGetsNoEntryStaysMissing) {
    PolicyStore store(PolicyFile::Read({}), PolicyFile::Read({}), Owned());
    const PolicyStore::Written machine = store.Write(PredefinedRoot::LocalMachine);
    EXPECT_FALSE(machine.changed);
    EXPECT_EQ(machine.file.Bytes(), PolHeader());
    EXPECT_FALSE(store.Write(PredefinedRoot::CurrentUser).changed);
    // A stated deletion is an entry: the file is made for it.
    store.SetOwnedWrite(PredefinedRoot::CurrentUser, "Software\\Policies\\Mine", "Flag", OwnedWrite::Stated);
    const PolicyStore::Written user = store.Write(PredefinedRoot::CurrentUser);
    EXPECT_TRUE(user.changed);
    EXPECT_EQ(user.file.Bytes(),
              Joined({PolHeader(), Encoded({u"Software\\Policies\\Mine", u"**del.Flag", kSz, Marker()})}));
}

TEST(PolicyStoreWrite, AChangeOutsideTheProgramsValuesIsRefusedNotDropped) {
    for (const char* key : {"\\Software\\Policies\\Other", "\\Software\\Policies\\Mine"}) {
        PolicyStore store(PolicyFile::Read(Fixture::UserFile()), PolicyFile::Read({}), Owned());
        {
            SettingsRegistry registry(store);
            ASSERT_TRUE(registry.OpenPath(key, true));
            registry.WriteDword("Foreign", 1);
        }
        EXPECT_THROW(store.Write(PredefinedRoot::CurrentUser), std::logic_error) << key;
        EXPECT_FALSE(store.Write(PredefinedRoot::LocalMachine).changed);
    }
    PolicyStore store(PolicyFile::Read(Fixture::UserFile()), PolicyFile::Read({}), Owned());
    SettingsRegistry registry(store);
    EXPECT_TRUE(registry.RemoveKeyTree("\\Software\\Policies\\Other"));
    EXPECT_THROW(store.Write(PredefinedRoot::CurrentUser), std::logic_error);
}

TEST(PolicyStoreWrite, KeysMadeAndReadAloneChangeNothing) {
    const Bytes once = PolicyStore(PolicyFile::Read(Fixture::UserFile()), PolicyFile::Read({}), Owned())
                           .Write(PredefinedRoot::CurrentUser)
                           .file.Bytes();
    PolicyStore store(PolicyFile::Read(once), PolicyFile::Read({}), Owned());
    {
        SettingsRegistry registry(store);
        ASSERT_TRUE(registry.OpenPath("\\Software\\New\\Deep", true));
        ASSERT_TRUE(registry.OpenPath("\\Software\\Policies\\Other", false));
        EXPECT_EQ(registry.ReadDword("B"), 2);
    }
    EXPECT_FALSE(store.Write(PredefinedRoot::CurrentUser).changed);
}

}  // namespace
}  // namespace regtweak::testing
