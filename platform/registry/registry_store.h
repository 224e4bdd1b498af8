#pragma once
// The raw registry store: a thin mirror of the advapi32 registry calls the program makes.
// Two stores implement it: the Win32 store (the real registry) and the memory store (tests and the
// native build). Neither throws: every call answers with a Win32 error code, exactly as Windows would.

#include <cstdint>
#include <string>
#include <string_view>

namespace regtweak {

// Win32 status codes the stores return and the callers look at.
using Status = std::int32_t;
inline constexpr Status kSuccess = 0;            // ERROR_SUCCESS
inline constexpr Status kFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr Status kAccessDenied = 5;       // ERROR_ACCESS_DENIED
inline constexpr Status kInvalidHandle = 6;      // ERROR_INVALID_HANDLE
inline constexpr Status kNotEnoughMemory = 8;    // ERROR_NOT_ENOUGH_MEMORY
inline constexpr Status kOutOfMemory = 14;       // ERROR_OUTOFMEMORY
inline constexpr Status kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
inline constexpr Status kBadPathname = 161;      // ERROR_BAD_PATHNAME
inline constexpr Status kMoreData = 234;         // ERROR_MORE_DATA
inline constexpr Status kNoMoreItems = 259;      // ERROR_NO_MORE_ITEMS
inline constexpr Status kBadKey = 1010;          // ERROR_BADKEY
inline constexpr Status kKeyDeleted = 1018;      // ERROR_KEY_DELETED

// Registry value types (REG_*).
inline constexpr std::uint32_t kRegNone = 0;
inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegExpandSz = 2;
inline constexpr std::uint32_t kRegBinary = 3;
inline constexpr std::uint32_t kRegDword = 4;
inline constexpr std::uint32_t kRegMultiSz = 7;
inline constexpr std::uint32_t kRegQword = 11;

// An opaque key handle as the store hands it out; 0 is no key. Predefined roots are handles too and
// are never closed.
using KeyHandle = std::uintptr_t;
inline constexpr KeyHandle kNoKey = 0;

enum class PredefinedRoot { CurrentUser, LocalMachine };

struct KeyInfo {
    std::uint32_t subkeys = 0;
    std::uint32_t maxSubkeyLength = 0;  // UTF-16 code units, without the terminator
    std::uint32_t values = 0;
    std::uint32_t maxValueNameLength = 0;  // UTF-16 code units, without the terminator
};

// Names and paths are UTF-8; a path's parts are separated by backslashes and carry no leading one.
// Value data are raw bytes as Windows stores them (strings in UTF-16LE).
class RegistryStore {
public:
    virtual ~RegistryStore() = default;
    RegistryStore() = default;
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;
    RegistryStore(RegistryStore&&) = delete;
    RegistryStore& operator=(RegistryStore&&) = delete;

    virtual KeyHandle Root(PredefinedRoot root) = 0;

    // RegOpenKeyExW(base, path, 0, KEY_ALL_ACCESS, &key). An empty path opens base itself anew.
    virtual Status OpenKey(KeyHandle base, std::string_view path, KeyHandle& key) = 0;
    // RegCreateKeyExW(base, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
    //                 nullptr)
    virtual Status CreateKey(KeyHandle base, std::string_view path, KeyHandle& key) = 0;
    virtual Status CloseKey(KeyHandle key) = 0;

    // RegQueryValueExW: data may be null to ask for type and size only. On entry *size is the buffer's
    // size in bytes (ignored when data is null); on return it is the value's size. A buffer too small
    // gives kMoreData with *size set to the size needed.
    virtual Status QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                              std::uint32_t* size) = 0;
    virtual Status SetValue(KeyHandle key, std::string_view name, std::uint32_t type,
                            const std::uint8_t* data, std::uint32_t size) = 0;
    virtual Status DeleteValue(KeyHandle key, std::string_view name) = 0;
    // RegDeleteKeyW: fails with kAccessDenied while the key has subkeys.
    virtual Status DeleteKey(KeyHandle base, std::string_view path) = 0;

    virtual Status QueryInfo(KeyHandle key, KeyInfo& info) = 0;
    // RegEnumKeyExW / RegEnumValueW with a name buffer of capacity UTF-16 code units, terminator
    // included: a longer name gives kMoreData, an index past the end kNoMoreItems.
    virtual Status EnumKey(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) = 0;
    virtual Status EnumValue(KeyHandle key, std::uint32_t index, std::uint32_t capacity,
                             std::string& name) = 0;
};

}  // namespace regtweak
