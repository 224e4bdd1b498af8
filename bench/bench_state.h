#pragma once
// The registry the benchmarks start from, written through any store: every setting present, every
// other one on, and an allowed-programs list of the chosen length. The same state on the memory store
// and on Wine's registry, so the two scale figures compare like with like.

#include <cstddef>
#include <string>

#include "platform/registry/registry_store.h"
#include "platform/text/utf.h"
#include "settings/catalogue.h"

namespace regtweak::bench {

inline void PutBenchState(RegistryStore& store, std::size_t programs) {
    auto put = [&](KeyId id, std::string_view name, std::uint32_t type,
                   const std::vector<std::uint8_t>& data) {
        const KeyPath& key = KeyPathOf(id);
        KeyHandle handle = kNoKey;
        if (store.CreateKey(store.Root(key.root), key.path.substr(1), handle) != kSuccess) return;
        store.SetValue(handle, name, type, data.data(), static_cast<std::uint32_t>(data.size()));
        store.CloseKey(handle);
    };
    auto dword = [](std::uint32_t v) {
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                         static_cast<std::uint8_t>(v >> 16),
                                         static_cast<std::uint8_t>(v >> 24)};
    };
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        switch (s.kind) {
            case Kind::Flag:
                put(s.key, s.value, kRegDword, dword(i % 2 == 0 ? 1 : 0));
                break;
            case Kind::DriveMask:
                put(s.key, s.value, kRegDword, dword(5));
                break;
            case Kind::ProgramList:
                put(s.key, s.value, kRegDword, dword(1));
                break;
            case Kind::TextValue:
                put(s.key, s.value, kRegSz, Utf8ToRegistryBytes("400"));
                break;
            case Kind::TextFlag:
                put(s.key, s.value, kRegSz, Utf8ToRegistryBytes(kTextFlagOn));
                break;
        }
    }
    const KeyPath& list = KeyPathOf(kProgramListKey);
    KeyHandle handle = kNoKey;
    if (store.CreateKey(store.Root(list.root), list.path.substr(1), handle) != kSuccess) return;
    for (std::size_t i = 0; i < programs; ++i) {
        const auto data =
            Utf8ToRegistryBytes("C:\\Program Files\\Tools\\program" + std::to_string(i + 1) + ".exe");
        store.SetValue(handle, std::to_string(i + 1), kRegSz, data.data(),
                       static_cast<std::uint32_t>(data.size()));
    }
    store.CloseKey(handle);
}

}  // namespace regtweak::bench
