#pragma once
// A local Group Policy's two Registry.pol files seen through the raw store interface: the per-user
// root is User\Registry.pol, the machine root Machine\Registry.pol. Reading answers as the registry
// would once the client had applied the files: a value entry reads as that value, "**del.<name>" or
// no entry at all as not found, "**delvals." empties the key before the entries after it.
//
// Underneath is a memory store, so every call answers exactly as the registry does; a key's content is
// put there from the file the first time a call reaches that key. Writes change only that view.
// Write() then makes each file again: every entry that is not one of the program's own stays as it
// was, byte for byte and in its order, and the program's own follow, made from what the view holds
// (the same entries the Group Policy export writes for it).
//
// Keys alone are not kept (a policy names a key only through its entries), and a change anywhere but
// the program's own values would be lost: Write() refuses it with std::logic_error rather than drop it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/policy/policy_writer.h"
#include "platform/registry_store.h"

namespace regtweak {

// One value the program owns in a policy, or, with no value name, a key whose values it owns whole.
struct OwnedPolicyValue {
    PredefinedRoot root = PredefinedRoot::CurrentUser;
    std::string key;    // without the root or a leading backslash, as the program spells it
    std::string value;  // empty: the whole key, written as "**delvals." and then every value it holds
    // What a missing value is written as: "**del.<value>", or no entry at all.
    bool deletionStated = true;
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

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace regtweak
