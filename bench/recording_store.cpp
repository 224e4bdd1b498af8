#include "bench/recording_store.h"

#include <algorithm>
#include <unordered_map>

namespace regtweak::bench {
namespace {

RecordedCall Recorded(StoreCall call, KeyHandle key, std::string_view text = {}) {
    RecordedCall recorded;
    recorded.call = call;
    recorded.key = key;
    recorded.text = std::string(text);
    return recorded;
}

}  // namespace

Status RecordingStore::OpenKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    const Status status = inner_.OpenKey(base, path, key);
    calls_.push_back(Recorded(StoreCall::OpenKey, base, path));
    calls_.back().opened = status == kSuccess ? key : kNoKey;
    return status;
}

Status RecordingStore::CreateKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    const Status status = inner_.CreateKey(base, path, key);
    calls_.push_back(Recorded(StoreCall::CreateKey, base, path));
    calls_.back().opened = status == kSuccess ? key : kNoKey;
    return status;
}

Status RecordingStore::CloseKey(KeyHandle key) {
    calls_.push_back(Recorded(StoreCall::CloseKey, key));
    return inner_.CloseKey(key);
}

Status RecordingStore::QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type,
                                  std::uint8_t* data, std::uint32_t* size) {
    RecordedCall call = Recorded(StoreCall::QueryValue, key, name);
    call.withData = data != nullptr;
    call.size = size ? *size : 0;
    calls_.push_back(std::move(call));
    return inner_.QueryValue(key, name, type, data, size);
}

Status RecordingStore::SetValue(KeyHandle key, std::string_view name, std::uint32_t type,
                                const std::uint8_t* data, std::uint32_t size) {
    RecordedCall call = Recorded(StoreCall::SetValue, key, name);
    call.type = type;
    call.data.assign(data, data + size);
    calls_.push_back(std::move(call));
    return inner_.SetValue(key, name, type, data, size);
}

Status RecordingStore::DeleteValue(KeyHandle key, std::string_view name) {
    calls_.push_back(Recorded(StoreCall::DeleteValue, key, name));
    return inner_.DeleteValue(key, name);
}

Status RecordingStore::DeleteKey(KeyHandle base, std::string_view path) {
    calls_.push_back(Recorded(StoreCall::DeleteKey, base, path));
    return inner_.DeleteKey(base, path);
}

Status RecordingStore::QueryInfo(KeyHandle key, KeyInfo& info) {
    calls_.push_back(Recorded(StoreCall::QueryInfo, key));
    return inner_.QueryInfo(key, info);
}

RecordedCall RecordingStore::Enumeration(StoreCall call, KeyHandle key, std::uint32_t index,
                                         std::uint32_t capacity) {
    RecordedCall recorded = Recorded(call, key);
    recorded.size = index;
    recorded.capacity = capacity;
    return recorded;
}

Status RecordingStore::EnumKey(KeyHandle key, std::uint32_t index, std::uint32_t capacity,
                               std::string& name) {
    calls_.push_back(Enumeration(StoreCall::EnumKey, key, index, capacity));
    return inner_.EnumKey(key, index, capacity, name);
}

Status RecordingStore::EnumValue(KeyHandle key, std::uint32_t index, std::uint32_t capacity,
                                 std::string& name) {
    calls_.push_back(Enumeration(StoreCall::EnumValue, key, index, capacity));
    return inner_.EnumValue(key, index, capacity, name);
}

void Replay(RegistryStore& store, const std::vector<RecordedCall>& calls) {
    std::unordered_map<KeyHandle, KeyHandle> handles;
    auto map = [&](KeyHandle recorded) {
        const auto it = handles.find(recorded);
        return it == handles.end() ? recorded : it->second;  // the predefined roots are the same everywhere
    };
    std::vector<std::uint8_t> buffer;
    std::string name;
    for (const RecordedCall& c : calls) {
        switch (c.call) {
            case StoreCall::OpenKey:
            case StoreCall::CreateKey: {
                KeyHandle key = kNoKey;
                const Status status = c.call == StoreCall::OpenKey ? store.OpenKey(map(c.key), c.text, key)
                                                                   : store.CreateKey(map(c.key), c.text, key);
                if (status == kSuccess && c.opened != kNoKey) handles[c.opened] = key;
                break;
            }
            case StoreCall::CloseKey:
                store.CloseKey(map(c.key));
                break;
            case StoreCall::QueryValue: {
                std::uint32_t type = 0;
                std::uint32_t size = c.size;
                if (c.withData && buffer.size() < size) buffer.resize(size);
                store.QueryValue(map(c.key), c.text, &type, c.withData ? buffer.data() : nullptr, &size);
                break;
            }
            case StoreCall::SetValue:
                store.SetValue(map(c.key), c.text, c.type, c.data.data(),
                               static_cast<std::uint32_t>(c.data.size()));
                break;
            case StoreCall::DeleteValue:
                store.DeleteValue(map(c.key), c.text);
                break;
            case StoreCall::DeleteKey:
                store.DeleteKey(map(c.key), c.text);
                break;
            case StoreCall::QueryInfo: {
                KeyInfo info;
                store.QueryInfo(map(c.key), info);
                break;
            }
            case StoreCall::EnumKey:
                store.EnumKey(map(c.key), c.size, c.capacity, name);
                break;
            case StoreCall::EnumValue:
                store.EnumValue(map(c.key), c.size, c.capacity, name);
                break;
        }
    }
}

}  // namespace regtweak::bench
