#pragma once
// A picture of a whole memory store, and the rule the program lives by: it changes nothing but the
// thirty settings' own values and the allowed-programs key. Shared by the fuzz target, the fault sweep
// and the bad-input tests, which all ask "what changed, and was it ours to change?".

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/memory_store.h"
#include "settings/catalogue.h"

namespace regtweak::testing {

// The registry compares names without regard to case; every name the program itself uses is ASCII.
inline std::string FoldAscii(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return folded;
}

// "HKCU\\Software\\..." for a catalogue key.
inline std::string FullPath(KeyId id) {
    const KeyPath& key = KeyPathOf(id);
    return std::string(key.root == PredefinedRoot::CurrentUser ? "HKCU" : "HKLM") + std::string(key.path);
}

struct ImageValue {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    bool operator==(const ImageValue&) const = default;
};

// Folded key path -> folded value name -> value; every key appears, with or without values.
using StoreImage = std::map<std::string, std::map<std::string, ImageValue>>;

inline StoreImage ImageOf(const MemoryStore& store) {
    StoreImage image;
    store.VisitKeys([&image](const std::string& path, const std::vector<StoredValue>& stored) {
        auto& values = image[FoldAscii(path)];
        for (const StoredValue& v : stored) values[FoldAscii(v.name)] = ImageValue{v.type, v.data};
    });
    return image;
}

inline bool IsSameOrBelow(std::string_view path, std::string_view key) {
    return path.size() >= key.size() && path.substr(0, key.size()) == key &&
           (path.size() == key.size() || path[key.size()] == '\\');
}

// The catalogue's keys and value names folded once: the checks below run for every value of every
// picture, and folding them again each time made a long allowed-programs list dominate a fuzz run.
struct FoldedCatalogue {
    std::array<std::string, kKeyPaths.size()> keys;     // by KeyId
    std::array<std::string, kCatalogue.size()> values;  // by catalogue position
};

inline const FoldedCatalogue& Folded() {
    static const FoldedCatalogue folded = [] {
        FoldedCatalogue f;
        for (std::size_t i = 0; i < kKeyPaths.size(); ++i) f.keys[i] = FoldAscii(FullPath(kKeyPaths[i].id));
        for (std::size_t i = 0; i < kCatalogue.size(); ++i) f.values[i] = FoldAscii(kCatalogue[i].value);
        return f;
    }();
    return folded;
}

inline const std::string& FoldedPath(KeyId id) {
    return Folded().keys[static_cast<std::size_t>(id)];
}

inline bool InProgramKey(std::string_view foldedPath) {
    return IsSameOrBelow(foldedPath, FoldedPath(kProgramListKey));
}

// The setting that owns this value, if any.
inline const Setting* OwnerOf(std::string_view foldedPath, std::string_view foldedName) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (Folded().values[i] == foldedName && FoldedPath(kCatalogue[i].key) == foldedPath)
            return &kCatalogue[i];
    return nullptr;
}

// A key the program may create: one of the catalogue's keys or a key above one.
inline bool MayBeCreated(std::string_view foldedPath) {
    return std::any_of(Folded().keys.begin(), Folded().keys.end(),
                       [&](const std::string& key) { return IsSameOrBelow(key, foldedPath); });
}

inline std::optional<ImageValue> Find(const StoreImage& image, const std::string& path,
                                      const std::string& name) {
    const auto key = image.find(path);
    if (key == image.end()) return std::nullopt;
    const auto value = key->second.find(name);
    if (value == key->second.end()) return std::nullopt;
    return value->second;
}

// Everything that changed between two pictures and was not the program's to change: a value outside
// the settings' own, a key removed outside the allowed-programs key, a key created that is not a
// catalogue key. Empty when the program kept to its own.
inline std::vector<std::string> ChangesOutsideSettings(const StoreImage& before, const StoreImage& after) {
    std::vector<std::string> changes;
    auto valueChanged = [&](const std::string& path, const std::string& name) {
        if (InProgramKey(path) || OwnerOf(path, name)) return;
        if (Find(before, path, name) != Find(after, path, name))
            changes.push_back("value " + path + " : " + name);
    };
    for (const auto& [path, values] : before) {
        if (!after.contains(path) && !InProgramKey(path)) changes.push_back("key removed " + path);
        for (const auto& [name, value] : values) valueChanged(path, name);
    }
    for (const auto& [path, values] : after) {
        if (!before.contains(path) && !InProgramKey(path) && !MayBeCreated(path))
            changes.push_back("key created " + path);
        for (const auto& [name, value] : values)
            if (!Find(before, path, name)) valueChanged(path, name);
    }
    return changes;
}

// The values of the settings from position first on in catalogue order that differ between two
// pictures, the allowed-programs key counting as the program list's; empty when none was touched.
inline std::vector<std::string> SettingsTouchedFrom(std::size_t first, const StoreImage& before,
                                                    const StoreImage& after) {
    std::vector<std::string> touched;
    for (std::size_t i = first; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        const std::string& path = FoldedPath(s.key);
        const std::string& name = Folded().values[i];
        if (Find(before, path, name) != Find(after, path, name)) touched.emplace_back(s.value);
        if (s.kind != Kind::ProgramList) continue;
        auto programKeys = [](const StoreImage& image) {
            StoreImage part;
            for (const auto& [p, v] : image)
                if (InProgramKey(p)) part.emplace(p, v);
            return part;
        };
        if (programKeys(before) != programKeys(after)) touched.emplace_back("the allowed-programs key");
    }
    return touched;
}

// The catalogue position of the setting whose value name this is.
inline std::optional<std::size_t> PositionOfValue(std::string_view valueName) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (kCatalogue[i].value == valueName) return i;
    return std::nullopt;
}

}  // namespace regtweak::testing
