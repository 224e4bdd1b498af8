#pragma once
// What a Registry.pol tells the Group Policy client to do, read one way for everyone who asks: the policy
// store's view, the other local policies' notes and a policy file put into the window. Every form of
// [MS-GPREG] 2.2.1 and of Microsoft's "Registry Policy File Format" page counts, matched without regard
// to case (policy_forms.h): a value, "**del.<value>", "**delvals." ("**DelVals"), "**DeleteValues" with
// its ";"-separated names, "**DeleteKeys" of the key or of a key above it, "**soft.<value>" and
// "**SecureKey" (which changes no value); a later entry wins over an earlier one.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_tree.h"
#include "platform/regfile/reg_file.h"
#include "platform/registry/registry_store.h"

namespace regtweak {

// What the client does with one value when it has processed the file.
struct ClientAction {
    enum class Kind {
        Untouched,  // no entry reaches the value: the layers below and the person's own value decide
        Set,        // the value is set to type and data
        Deleted,    // the value is deleted (or the key it is in)
    };
    Kind kind = Kind::Untouched;
    // Set by a "**soft." entry: only where the registry does not hold the value already.
    bool soft = false;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    std::size_t entry = 0;  // the entry of the file that decides it, unless Untouched

    bool operator==(const ClientAction&) const = default;
};

// The client's action on value in key (below the file's root, no leading backslash; names compare as
// the registry compares them). tree is the tree of file.
ClientAction ClientActionOn(const PolicyFile& file, const PolicyTree& tree, std::string_view key,
                            std::string_view value);

// Every entry that acts on value in key, in file order: those of the key that name the value or take
// all its values, and every "**DeleteKeys" that deletes the key or one above it. With value empty, every
// entry of the key and every such "**DeleteKeys".
std::vector<std::size_t> EntriesActingOn(const PolicyFile& file, const PolicyTree& tree, std::string_view key,
                                         std::string_view value);

// An entry as the messages name it: its value name, the names a "**DeleteValues" or "**DeleteKeys"
// lists, and its key, e.g. `"**DeleteValues" = "NoRun;NoFind" (раздел Software\...\Explorer)`.
std::string EntryText(const PolicyFile& file, std::size_t entry);

// The file as the statements a saved file makes, each placed at the byte offset of its entry, the
// instructions spelt out as the client carries them out: "**del.<name>" and every name of a
// "**DeleteValues" delete a value, "**delvals." in any spelling empties the key, every name of a
// "**DeleteKeys" deletes that key below the entry's. "**soft.", "**SecureKey", an entry that names only a
// key and unknown codes are kept whole (PolicyInstruction) for the reader to judge. Keys are spelt with
// single backslashes between names. root: CurrentUser for a User\Registry.pol, LocalMachine for a
// Machine\Registry.pol.
std::vector<RegStatement> PolicyStatements(const PolicyFile& file, PredefinedRoot root);

}  // namespace regtweak
