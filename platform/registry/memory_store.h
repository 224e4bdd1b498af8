#pragma once
// An in-memory registry that answers exactly as the Windows registry does through RegistryStore:
// values keep their type and raw bytes, keys and values enumerate in insertion order, names compare
// case-insensitively, a deleted key's open handles answer kKeyDeleted. For tests it can deny access to a
// chosen key and make a chosen call fail with a chosen Win32 error code.
//
// Besides HKCU and HKLM it holds HKU, the users' hives. A store made for another user's root answers
// the per-user root with that key below HKU, as the Win32 store does for another user's hive.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/registry_store.h"

namespace regtweak {

enum class StoreCall {
    OpenKey,
    CreateKey,
    CloseKey,
    QueryValue,
    SetValue,
    DeleteValue,
    DeleteKey,
    QueryInfo,
    EnumKey,
    EnumValue,
};

// What a call is about, for the fault hook and the call log. path is the full path of the key the call
// acts on (root name first: "HKCU\\Software\\..."), name the value or subkey name where there is one.
struct StoreCallInfo {
    std::uint64_t sequence;  // 0-based count of calls made on this store
    StoreCall call;
    std::string path;
    std::string name;
};

struct StoredValue {
    std::string name;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

class MemoryStore final : public RegistryStore {
public:
    MemoryStore();
    // userRoot names the key the per-user root stands for, "HKU\\<SID>"; it is created.
    explicit MemoryStore(std::string_view userRoot);
    ~MemoryStore() override;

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

    // Direct access for fixtures and checks; paths are "HKCU\\...", "HKLM\\..." or "HKU\\...", these
    // calls are neither counted nor faulted. "HKCU" is the running user's tree, whatever the store's
    // per-user root stands for.
    void PutValue(std::string_view keyPath, std::string_view name, std::uint32_t type,
                  std::vector<std::uint8_t> data);  // creates the key path as needed
    void PutKey(std::string_view keyPath);
    // Many subkeys or values of one key with one walk to it, so filling a large key costs its path once.
    void PutSubkeys(std::string_view keyPath, const std::vector<std::string>& names);
    void PutValues(std::string_view keyPath, std::vector<StoredValue> values);
    bool KeyExists(std::string_view keyPath) const;
    std::optional<StoredValue> GetValue(std::string_view keyPath, std::string_view name) const;
    std::vector<StoredValue> Values(std::string_view keyPath) const;  // enumeration order
    // The same without a copy of each, for a key of many thousands of values.
    void VisitValues(std::string_view keyPath, const std::function<void(const StoredValue&)>& visit) const;
    std::vector<std::string> Subkeys(std::string_view keyPath) const;
    // Every key and value of the whole store as sorted lines, to compare two states.
    std::vector<std::string> Snapshot() const;
    // Every key of the whole store, each before its subkeys, with its values in enumeration order: one
    // walk of the tree, where asking for each key by path walks it again from its root.
    using KeyVisitor = std::function<void(const std::string& path, const std::vector<StoredValue>& values)>;
    void VisitKeys(const KeyVisitor& visit) const;

    // Opening or creating the key (and creating a subkey below it, or deleting it) answers kAccessDenied.
    void DenyAccess(std::string_view keyPath);
    // Called before every counted call; a non-zero answer makes that call fail with that code, with
    // nothing changed.
    void SetFaultHook(std::function<Status(const StoreCallInfo&)> hook);
    std::uint64_t CallCount() const;
    const std::vector<StoreCallInfo>& CallLog() const;  // recorded only while logging is on
    void SetCallLogging(bool on);
    std::size_t OpenHandleCount() const;  // handles not closed yet, roots excluded

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Helpers for fixtures: REG_SZ data as Windows stores it (UTF-16LE, terminator included) and REG_DWORD.
std::vector<std::uint8_t> SzData(std::string_view utf8);
std::vector<std::uint8_t> DwordData(std::uint32_t value);

}  // namespace regtweak
