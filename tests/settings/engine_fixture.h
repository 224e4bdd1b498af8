#pragma once
// A memory registry and a fake window, with the catalogue's keys addressed by name.

#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fake_form.h"
#include "platform/registry/memory_store.h"
#include "platform/registry/settings_registry.h"
#include "settings/apply_settings.h"
#include "settings/catalogue.h"
#include "settings/load_settings.h"

namespace regtweak::testing {

// The memory store's name of a catalogue key: "HKCU\\Software\\...".
inline std::string StorePath(KeyId id) {
    const KeyPath& key = KeyPathOf(id);
    return (key.root == PredefinedRoot::CurrentUser ? "HKCU" : "HKLM") + std::string(key.path);
}

// The openings and creations of keys the store saw while logging, as "create <path>" / "open <path>".
inline std::vector<std::string> KeyOpenings(const MemoryStore& store) {
    std::vector<std::string> openings;
    for (const StoreCallInfo& call : store.CallLog()) {
        if (call.call == StoreCall::CreateKey) openings.push_back("create " + call.path);
        if (call.call == StoreCall::OpenKey) openings.push_back("open " + call.path);
    }
    return openings;
}
inline std::string Create(KeyId id) {
    return "create " + StorePath(id);
}
inline std::string Open(KeyId id) {
    return "open " + StorePath(id);
}

inline const Setting& SettingAt(List list, int index) {
    for (const Setting& s : kCatalogue) {
        if (s.list == list && s.index == index) return s;
    }
    throw std::out_of_range("no such setting");
}
inline const Setting& User(int index) {
    return SettingAt(List::User, index);
}
inline const Setting& Users(int index) {
    return SettingAt(List::Users, index);
}

struct Engine {
    MemoryStore store;
    FakeForm form;
    std::string driveLetters;
    std::string userName = "tester";

    SettingsRegistry Load() { return LoadSettings(form, store, userName, driveLetters); }
    // OK on the window as it stands, with the registry access object where loading leaves it.
    void Apply() {
        SettingsRegistry registry(store);
        registry.SelectRoot(PredefinedRoot::LocalMachine);
        ApplySettings(form, registry);
    }
    // The message OK stops with, or "" when every write succeeds.
    std::string ApplyError() {
        try {
            Apply();
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }

    void Dword(KeyId key, std::string_view name, std::uint32_t value) {
        store.PutValue(StorePath(key), name, kRegDword, DwordData(value));
    }
    void Sz(KeyId key, std::string_view name, std::string_view text) {
        store.PutValue(StorePath(key), name, kRegSz, SzData(text));
    }
    // A setting's own value, in its own key.
    void Dword(const Setting& s, std::uint32_t value) { Dword(s.key, s.value, value); }
    void Sz(const Setting& s, std::string_view text) { Sz(s.key, s.value, text); }

    std::optional<StoredValue> Get(KeyId key, std::string_view name) const {
        return store.GetValue(StorePath(key), name);
    }
    std::optional<StoredValue> Get(const Setting& s) const { return Get(s.key, s.value); }
};

}  // namespace regtweak::testing
