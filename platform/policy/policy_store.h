#pragma once
// A local Group Policy's two Registry.pol files seen through the raw store interface: the per-user
// root is User\Registry.pol, the machine root Machine\Registry.pol. Reading answers as the registry
// would once the client had applied the files: a value entry reads as that value, "**del.<name>" or
// no entry at all as not found, "**delvals." empties the key before the entries after it.
//
// Underneath is a memory store, so every call answers exactly as the registry does; a key's content is
// put there from the file the first time a call reaches that key. Writes change only that view.
// Write() then makes each file again: every entry that is not one of the program's own stays as it
// was, byte for byte and in its order. Each of the program's own values is written in one of three ways
// (OwnedWrite): its entries kept as read, stated anew from the view (the value, or its deletion), or
// not stated at all, since a policy that says nothing about a value leaves it to the layers below.
//
// Keys alone are not kept (a policy names a key only through its entries), and a change anywhere but
// the program's own values would be lost: Write() refuses it with std::logic_error rather than drop it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_statements.h"
#include "platform/policy/policy_writer.h"
#include "platform/registry/registry_store.h"

namespace regtweak {

// One value the program owns in a policy, or, with no value name, a key whose values it owns whole.
struct OwnedPolicyValue {
    PredefinedRoot root = PredefinedRoot::CurrentUser;
    std::string key;    // without the root or a leading backslash, as the program spells it
    std::string value;  // empty: the whole key, written as "**delvals." and then every value it holds
    // What a missing value is written as when it is stated: "**del.<value>", or no entry at all.
    bool deletionStated = true;
};

// How Write() treats one of the program's own values (or keys owned whole).
enum class OwnedWrite {
    // Its entries stay as the file had them, and nothing is added: what a window that did not change
    // the setting writes. Every owned value starts so.
    AsRead,
    // Written anew from the view: the value when the view has it, otherwise its deletion (where the
    // value's deletion is stated); a key owned whole as "**delvals." and then its values.
    Stated,
    // None of its entries, old or new: the policy says nothing about it.
    Unstated,
    // As Stated, with a missing value written as "**del.<value>" even where its deletion is otherwise
    // not stated: a deletion a file put into the window said, which the window shows and OK keeps.
    StatedWithDeletion,
};

class PolicyStore final : public RegistryStore {
public:
    // owned lists the program's values in the order Write() puts their entries; their keys exist in
    // the view from the start, as the client makes any key a policy names.
    PolicyStore(PolicyFile user, PolicyFile machine, std::vector<OwnedPolicyValue> owned);
    ~PolicyStore() override;

    KeyHandle Root(PredefinedRoot root) override;
    Status OpenKey(KeyHandle base, std::string_view path, KeyHandle& key) override;
    Status CreateKey(KeyHandle base, std::string_view path, KeyHandle& key) override;
    Status CloseKey(KeyHandle key) override;
    Status QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                      std::uint32_t* size) override;
    Status SetValue(KeyHandle key, std::string_view name, std::uint32_t type, const std::uint8_t* data,
                    std::uint32_t size) override;
    Status DeleteValue(KeyHandle key, std::string_view name) override;
    Status DeleteKey(KeyHandle base, std::string_view path) override;
    Status QueryInfo(KeyHandle key, KeyInfo& info) override;
    Status EnumKey(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) override;
    Status EnumValue(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) override;

    struct Written {
        PolicyOutput file;  // the whole file, header included, written from the file as read
        // Whether it differs from the file as read; a missing file that gets no entry stays missing.
        bool changed = false;
    };
    // The file of one root as the view now stands. Throws std::logic_error when a write reached
    // something other than the program's own values.
    Written Write(PredefinedRoot root);

    // The file of one root as it was read.
    const PolicyFile& File(PredefinedRoot root) const;

    // What the client does with a value (key below the root) once it has processed the file as read,
    // and which entry decides it (policy_statements.h).
    ClientAction ActionOn(PredefinedRoot root, std::string_view key, std::string_view value) const;
    // The entries of the file as read that act on the value (value empty: on any value of the key), in
    // file order.
    std::vector<std::size_t> EntriesOn(PredefinedRoot root, std::string_view key,
                                       std::string_view value) const;

    // Whether the file as read says anything about an owned value (value empty: about the key owned
    // whole), as the client would leave it: the value set, or deleted by any form, "**delvals.",
    // "**DeleteValues" and a "**DeleteKeys" of its key or one above included. False for a value the
    // program does not own.
    bool StatedInFile(PredefinedRoot root, std::string_view key, std::string_view value) const;
    // How Write() treats an owned value from now on. A call through the store interface that sets an
    // owned value makes it Stated; one that deletes it makes it Stated when the file stated it, and
    // Unstated when not. Throws std::invalid_argument for a value the program does not own.
    void SetOwnedWrite(PredefinedRoot root, std::string_view key, std::string_view value, OwnedWrite how);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace regtweak
