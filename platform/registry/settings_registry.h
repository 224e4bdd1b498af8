#pragma once
// The registry access object through which all of the settings engine's reads and writes go. It keeps a
// root, a current key and the current key's path, and works over any RegistryStore.
//
// Current-key rule: a failed OpenPath leaves the previous key current (or none), so a later value
// operation reaches that key. Every value operation acts on the current key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/registry/registry_store.h"

namespace regtweak {

class SettingsRegistry {
public:
    explicit SettingsRegistry(RegistryStore& store);
    ~SettingsRegistry();
    SettingsRegistry(SettingsRegistry&& other) noexcept;
    SettingsRegistry& operator=(SettingsRegistry&& other) noexcept;
    SettingsRegistry(const SettingsRegistry&) = delete;
    SettingsRegistry& operator=(const SettingsRegistry&) = delete;

    void SelectRoot(PredefinedRoot root);
    // A path with a leading backslash is resolved below the root, any other below the current key
    // (or the root when none is current). Returns whether the key is now current.
    bool OpenPath(std::string_view path, bool create);
    // Throws ERegistryException: "Failed to get data for '%s'", "Invalid data type for '%s'".
    std::int32_t ReadDword(std::string_view name);
    // The same read, with the same single query, answering nothing where ReadDword would throw: the
    // loader meets a missing value on every start, and an exception each time costs more than the read.
    std::optional<std::int32_t> TryReadDword(std::string_view name);
    // Empty text when the size cannot be queried or is 0; throws for a type other than REG_SZ and
    // REG_EXPAND_SZ, and when the data read fails after a size above 0.
    std::string ReadText(std::string_view name);
    // Throw ERegistryException "Failed to set data for '%s'".
    void WriteDword(std::string_view name, std::int32_t value);
    void WriteText(std::string_view name, std::string_view value);
    bool HasValue(std::string_view name);
    bool RemoveValue(std::string_view name);
    bool RemoveKeyTree(std::string_view path);
    void ListValueNames(std::vector<std::string>& names);
    void CloseCurrent();

    PredefinedRoot Root() const { return root_; }
    bool HasCurrentKey() const { return current_ != kNoKey; }
    const std::string& CurrentPath() const { return currentPath_; }

private:
    struct ResolvedPath {
        KeyHandle base;
        std::string_view path;
        bool relative;
    };
    enum class DwordRead { Read, Failed, WrongType };
    DwordRead QueryDword(std::string_view name, std::int32_t& value);
    ResolvedPath Resolve(std::string_view path) const;
    void RemoveSubtree(KeyHandle base, std::string_view path);

    RegistryStore* store_;
    PredefinedRoot root_ = PredefinedRoot::CurrentUser;
    KeyHandle current_ = kNoKey;
    std::string currentPath_;
};

}  // namespace regtweak
