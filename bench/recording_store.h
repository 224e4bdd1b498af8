#pragma once
// Records every raw call a run makes, with its arguments, and plays the sequence back on a store
// without any of the program's logic around it: the floor that loading and applying are measured
// against.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/registry/memory_store.h"
#include "platform/registry/registry_store.h"

namespace regtweak::bench {

struct RecordedCall {
    StoreCall call = StoreCall::CloseKey;
    KeyHandle key = kNoKey;  // the key or base the call acts on
    std::string text;        // path or value name
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    std::uint32_t size = 0;  // buffer size, index or capacity
    std::uint32_t capacity = 0;
    bool withData = false;
    KeyHandle opened = kNoKey;  // the handle an open or create handed out
};

class RecordingStore final : public RegistryStore {
public:
    explicit RecordingStore(RegistryStore& inner) : inner_(inner) {}
    const std::vector<RecordedCall>& Calls() const { return calls_; }

    KeyHandle Root(PredefinedRoot root) override { return inner_.Root(root); }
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

private:
    static RecordedCall Enumeration(StoreCall call, KeyHandle key, std::uint32_t index,
                                    std::uint32_t capacity);

    RegistryStore& inner_;
    std::vector<RecordedCall> calls_;
};

// Makes the recorded calls again on store, handles mapped to the ones store hands out now.
void Replay(RegistryStore& store, const std::vector<RecordedCall>& calls);

}  // namespace regtweak::bench
