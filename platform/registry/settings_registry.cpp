#include "platform/registry/settings_registry.h"

#include <algorithm>
#include <utility>

#include "platform/text/utf.h"

namespace regtweak {
namespace {

// A value that keeps growing between the size query and the read is given up after this many tries.
constexpr int kReadAttempts = 4;

[[noreturn]] void Raise(const char* prefix, std::string_view name) {
    throw ERegistryException(prefix + std::string(name) + "'");
}

}  // namespace

SettingsRegistry::SettingsRegistry(RegistryStore& store) : store_(&store) {}

SettingsRegistry::~SettingsRegistry() {
    CloseCurrent();
}

SettingsRegistry::SettingsRegistry(SettingsRegistry&& other) noexcept
    : store_(other.store_),
      root_(other.root_),
      current_(std::exchange(other.current_, kNoKey)),
      currentPath_(std::exchange(other.currentPath_, {})) {}

SettingsRegistry& SettingsRegistry::operator=(SettingsRegistry&& other) noexcept {
    if (this != &other) {
        CloseCurrent();
        store_ = other.store_;
        root_ = other.root_;
        current_ = std::exchange(other.current_, kNoKey);
        currentPath_ = std::exchange(other.currentPath_, {});
    }
    return *this;
}

void SettingsRegistry::SelectRoot(PredefinedRoot root) {
    if (root == root_) return;
    root_ = root;
    CloseCurrent();
}

SettingsRegistry::ResolvedPath SettingsRegistry::Resolve(std::string_view path) const {
    if (!path.empty() && path.front() == '\\') return {store_->Root(root_), path.substr(1), false};
    if (current_ != kNoKey) return {current_, path, true};
    return {store_->Root(root_), path, false};
}

bool SettingsRegistry::OpenPath(std::string_view path, bool create) {
    const ResolvedPath target = Resolve(path);
    KeyHandle key = kNoKey;
    const Status status = create && !target.path.empty() ? store_->CreateKey(target.base, target.path, key)
                                                         : store_->OpenKey(target.base, target.path, key);
    if (status != kSuccess) return false;
    std::string newPath =
        target.relative ? currentPath_ + "\\" + std::string(target.path) : std::string(target.path);
    CloseCurrent();
    current_ = key;
    currentPath_ = std::move(newPath);
    return true;
}

void SettingsRegistry::CloseCurrent() {
    if (current_ == kNoKey) return;
    store_->CloseKey(current_);
    current_ = kNoKey;
    currentPath_.clear();
}

std::int32_t SettingsRegistry::ReadDword(std::string_view name) {
    std::int32_t value = 0;
    switch (QueryDword(name, value)) {
        case DwordRead::Read:
            return value;
        case DwordRead::Failed:
            Raise("Failed to get data for '", name);
        case DwordRead::WrongType:
            break;
    }
    Raise("Invalid data type for '", name);
}

std::optional<std::int32_t> SettingsRegistry::TryReadDword(std::string_view name) {
    std::int32_t value = 0;
    if (QueryDword(name, value) != DwordRead::Read) return std::nullopt;
    return value;
}

SettingsRegistry::DwordRead SettingsRegistry::QueryDword(std::string_view name, std::int32_t& value) {
    std::uint8_t data[4] = {};
    std::uint32_t type = kRegNone;
    std::uint32_t size = sizeof data;
    if (store_->QueryValue(current_, name, &type, data, &size) != kSuccess) return DwordRead::Failed;
    if (type != kRegDword) return DwordRead::WrongType;
    value = static_cast<std::int32_t>(std::uint32_t{data[0]} | std::uint32_t{data[1]} << 8 |
                                      std::uint32_t{data[2]} << 16 | std::uint32_t{data[3]} << 24);
    return DwordRead::Read;
}

std::string SettingsRegistry::ReadText(std::string_view name) {
    std::uint32_t type = kRegNone;
    std::uint32_t size = 0;
    if (store_->QueryValue(current_, name, &type, nullptr, &size) != kSuccess || size == 0) return {};

    std::vector<std::uint8_t> data;
    Status status = kMoreData;
    for (int attempt = 0; attempt < kReadAttempts && status == kMoreData; ++attempt) {
        // On kMoreData the store has put the size it now needs into size.
        data.assign(size, 0);
        status = store_->QueryValue(current_, name, &type, data.data(), &size);
    }
    if (status != kSuccess) Raise("Failed to get data for '", name);
    if (type != kRegSz && type != kRegExpandSz) Raise("Invalid data type for '", name);
    data.resize(std::min<std::size_t>(size, data.size()));
    return RegistryBytesToUtf8(data);
}

void SettingsRegistry::WriteDword(std::string_view name, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const std::uint8_t data[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                                  static_cast<std::uint8_t>(bits >> 16),
                                  static_cast<std::uint8_t>(bits >> 24)};
    if (store_->SetValue(current_, name, kRegDword, data, sizeof data) != kSuccess)
        Raise("Failed to set data for '", name);
}

void SettingsRegistry::WriteText(std::string_view name, std::string_view value) {
    const std::vector<std::uint8_t> data = Utf8ToRegistryBytes(value);
    if (store_->SetValue(current_, name, kRegSz, data.data(), static_cast<std::uint32_t>(data.size())) !=
        kSuccess)
        Raise("Failed to set data for '", name);
}

bool SettingsRegistry::HasValue(std::string_view name) {
    std::uint32_t type = kRegNone;
    std::uint32_t size = 0;
    return store_->QueryValue(current_, name, &type, nullptr, &size) == kSuccess;
}

bool SettingsRegistry::RemoveValue(std::string_view name) {
    return store_->DeleteValue(current_, name) == kSuccess;
}

bool SettingsRegistry::RemoveKeyTree(std::string_view path) {
    const ResolvedPath target = Resolve(path);
    RemoveSubtree(target.base, target.path);
    return store_->DeleteKey(target.base, target.path) == kSuccess;
}

// Empties the key at base\path, deepest first and each level from its last subkey to its first, so
// that every key is a leaf by the time it is deleted. The opened key is current while this runs, as
// the removal of each subkey resolves its name below it.
void SettingsRegistry::RemoveSubtree(KeyHandle base, std::string_view path) {
    KeyHandle opened = kNoKey;
    if (store_->OpenKey(base, path, opened) != kSuccess) return;

    struct Restore {
        SettingsRegistry& self;
        KeyHandle saved;
        KeyHandle opened;
        ~Restore() {
            self.current_ = saved;
            self.store_->CloseKey(opened);
        }
    } restore{*this, std::exchange(current_, opened), opened};

    KeyInfo info;
    if (store_->QueryInfo(opened, info) != kSuccess) return;
    std::string name;
    for (std::uint32_t index = info.subkeys; index-- > 0;) {
        if (store_->EnumKey(opened, index, info.maxSubkeyLength + 1, name) != kSuccess) continue;
        const ResolvedPath child = Resolve(name);
        RemoveSubtree(child.base, child.path);
        store_->DeleteKey(child.base, child.path);
    }
}

void SettingsRegistry::ListValueNames(std::vector<std::string>& names) {
    names.clear();
    KeyInfo info;
    if (store_->QueryInfo(current_, info) != kSuccess) return;
    std::string name;
    for (std::uint32_t index = 0; index < info.values; ++index) {
        // A value removed since the count leaves its index empty; the rest are still worth listing.
        if (store_->EnumValue(current_, index, info.maxValueNameLength + 1, name) == kSuccess)
            names.push_back(name);
    }
}

}  // namespace regtweak
