#include "platform/registry/memory_store.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/registry/registry_name.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

// Predefined handles look like Windows' own, so they never collide with the handles handed out.
constexpr KeyHandle kCurrentUserHandle = 0x80000001;
constexpr KeyHandle kLocalMachineHandle = 0x80000002;

std::u16string FoldName(std::string_view name) {
    return FoldRegistryName(name);
}

std::uint32_t Utf16Length(std::string_view name) {
    return static_cast<std::uint32_t>(Utf8ToUtf16(name).size());
}

struct Node {
    std::string name;
    std::u16string folded;
    Node* parent = nullptr;
    bool deleted = false;
    // Fixed at creation, since a key never moves: every counted call names its key's path, and
    // building it anew from the parents on each call made a long list cost several allocations per value.
    // A deleted key keeps it for the call log of its remaining handles.
    std::string fullPath;
    std::vector<std::shared_ptr<Node>> subkeys;  // insertion order
    // The same subkeys by folded name, so a key with many thousands of subkeys (a policy file's keys
    // below one vendor) finds each in constant time.
    std::unordered_map<std::u16string, std::shared_ptr<Node>> subkeyIndex;

    std::shared_ptr<Node> FindSubkey(const std::u16string& foldedName) const {
        const auto it = subkeyIndex.find(foldedName);
        return it == subkeyIndex.end() ? nullptr : it->second;
    }

    // Values in insertion order, found by folded name through an index so that keys with many
    // thousands of values (a long allowed-programs list) cost no more per value than small ones.
    // Deleting leaves a hole that the next enumeration closes, so a run of deletions stays linear.
    StoredValue* FindValue(std::string_view valueName) {
        const std::optional<std::size_t> at = IndexOf(FoldName(valueName));
        return at ? &values[*at] : nullptr;
    }
    // Replacing a value keeps its place in the enumeration, as the registry does.
    void Set(std::string_view valueName, std::uint32_t type, std::vector<std::uint8_t> data) {
        std::u16string folded = FoldName(valueName);
        if (const std::optional<std::size_t> at = IndexOf(folded)) {
            values[*at].type = type;
            values[*at].data = std::move(data);
            return;
        }
        valueIndex.emplace(folded, values.size());
        foldedNames.push_back(std::move(folded));
        values.push_back(StoredValue{std::string(valueName), type, std::move(data)});
        erased.push_back(false);
    }
    bool EraseValue(std::string_view valueName) {
        const auto it = valueIndex.find(FoldName(valueName));
        if (it == valueIndex.end()) return false;
        erased[it->second] = true;
        values[it->second] = StoredValue{};
        foldedNames[it->second].clear();
        valueIndex.erase(it);
        ++erasedCount;
        return true;
    }
    const std::vector<StoredValue>& Values() const {
        if (erasedCount != 0) Compact();
        return values;
    }
    const std::string& Path() const { return fullPath; }

private:
    void Compact() const {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (erased[i]) continue;
            if (kept != i) {
                values[kept] = std::move(values[i]);
                foldedNames[kept] = std::move(foldedNames[i]);
            }
            valueIndex[foldedNames[kept]] = kept;
            ++kept;
        }
        values.resize(kept);
        foldedNames.resize(kept);
        lastFound = 0;
        erased.assign(kept, false);
        erasedCount = 0;
    }

    // Callers mostly walk a key's values in order: the engine enumerates a value and then reads it, and
    // rewrites a list as "1".."n". The value last found and the one after it are tried before the
    // index, which keeps such a walk in order through memory where hashing would scatter it.
    std::optional<std::size_t> IndexOf(const std::u16string& folded) const {
        for (const std::size_t at : {lastFound, lastFound + 1}) {
            if (at < values.size() && !erased[at] && foldedNames[at] == folded) return lastFound = at;
        }
        const auto it = valueIndex.find(folded);
        if (it == valueIndex.end()) return std::nullopt;
        return lastFound = it->second;
    }

    mutable std::vector<StoredValue> values;
    mutable std::vector<std::u16string> foldedNames;  // beside values, in the same order
    mutable std::size_t lastFound = 0;
    mutable std::vector<bool> erased;
    mutable std::size_t erasedCount = 0;
    mutable std::unordered_map<std::u16string, std::size_t> valueIndex;
};

std::string HexBytes(const std::vector<std::uint8_t>& data) {
    std::string out;
    char buf[4];
    for (const std::uint8_t b : data) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

std::shared_ptr<Node> MakeRoot(std::string_view name) {
    auto node = std::make_shared<Node>();
    node->name = std::string(name);
    node->folded = FoldName(name);
    node->fullPath = node->name;
    return node;
}

}  // namespace

struct MemoryStore::Impl {
    std::shared_ptr<Node> currentUser = MakeRoot("HKCU");
    std::shared_ptr<Node> localMachine = MakeRoot("HKLM");
    std::shared_ptr<Node> users = MakeRoot("HKU");
    // What the per-user root stands for: the running user's tree, or a key below HKU.
    std::shared_ptr<Node> userRoot = currentUser;
    std::map<KeyHandle, std::shared_ptr<Node>> handles;
    KeyHandle nextHandle = 0x100;
    std::set<std::u16string> denied;  // folded full paths
    std::function<Status(const StoreCallInfo&)> faultHook;
    std::uint64_t callCount = 0;
    bool logging = false;
    std::vector<StoreCallInfo> log;

    std::shared_ptr<Node> Lookup(KeyHandle key) const {
        if (key == kCurrentUserHandle) return userRoot;
        if (key == kLocalMachineHandle) return localMachine;
        const auto it = handles.find(key);
        return it == handles.end() ? nullptr : it->second;
    }

    // Counts the call, logs it and asks the fault hook; a non-zero answer is the call's result. The path
    // is only built when someone looks at it: most calls are neither logged nor hooked.
    template <typename PathFn>
    Status Enter(StoreCall call, const PathFn& path, std::string_view name) {
        const std::uint64_t sequence = callCount++;
        if (!logging && !faultHook) return kSuccess;
        const StoreCallInfo info{sequence, call, path(), std::string(name)};
        if (logging) log.push_back(info);
        return faultHook ? faultHook(info) : kSuccess;
    }

    std::string PathOf(KeyHandle key) const {
        const auto node = Lookup(key);
        return node ? node->Path() : std::string();
    }
    static std::string Join(const std::string& base, std::string_view path) {
        if (base.empty()) return std::string(path);
        if (path.empty()) return base;
        return base + "\\" + std::string(path);
    }

    bool IsDenied(const Node& node) const { return IsDenied(node.Path()); }
    bool IsDenied(const std::string& path) const {
        return !denied.empty() && denied.contains(FoldName(path));
    }

    // The start of every counted call on an open key: count it, ask the fault hook, find the key.
    Status Begin(StoreCall call, KeyHandle key, std::string_view name, std::shared_ptr<Node>& node) {
        const auto path = [&] { return PathOf(key); };
        if (const Status fault = Enter(call, path, name)) return fault;
        return Live(key, node);
    }
    Status Live(KeyHandle key, std::shared_ptr<Node>& node) const {
        node = Lookup(key);
        if (!node) return kInvalidHandle;
        return node->deleted ? kKeyDeleted : kSuccess;
    }

    struct Walked {
        std::shared_ptr<Node> node;  // the deepest key of the path that exists
        std::vector<std::string_view> parts;
        std::size_t found = 0;      // how many parts exist
        Status badName = kSuccess;  // the path goes on past parts with a name the registry refuses
        bool Complete() const { return found == parts.size(); }
    };
    // The start of a call that names a key by a path below an open one.
    Status BeginPath(StoreCall call, KeyHandle base, std::string_view path, Walked& walked) {
        const auto fullPath = [&] { return Join(PathOf(base), path); };
        if (const Status fault = Enter(call, fullPath, path)) return fault;
        std::shared_ptr<Node> node;
        if (const Status status = Live(base, node)) return status;
        walked.badName = SplitRegistryPath(path, walked.parts);
        if (walked.badName == kBadPathname) return walked.badName;
        walked.node = Walk(std::move(node), walked.parts, walked.found);
        return kSuccess;
    }

    KeyHandle NewHandle(std::shared_ptr<Node> node) {
        const KeyHandle key = nextHandle;
        nextHandle += 4;
        handles.emplace(key, std::move(node));
        return key;
    }

    // Walks from base along parts; stops at the first missing name and says how far it got.
    static std::shared_ptr<Node> Walk(std::shared_ptr<Node> node, const std::vector<std::string_view>& parts,
                                      std::size_t& found) {
        for (found = 0; found < parts.size(); ++found) {
            auto next = node->FindSubkey(FoldName(parts[found]));
            if (!next) break;
            node = std::move(next);
        }
        return node;
    }

    static std::shared_ptr<Node> AddSubkey(Node& parent, std::string_view name) {
        auto node = std::make_shared<Node>();
        node->name = std::string(name);
        node->folded = FoldName(name);
        node->fullPath = parent.fullPath + "\\" + node->name;
        node->parent = &parent;
        parent.subkeys.push_back(node);
        parent.subkeyIndex.emplace(node->folded, node);
        return node;
    }

    std::shared_ptr<Node> RootByName(std::string_view name) const {
        const std::u16string folded = FoldName(name);
        if (folded == currentUser->folded || folded == FoldName("HKEY_CURRENT_USER")) return currentUser;
        if (folded == localMachine->folded || folded == FoldName("HKEY_LOCAL_MACHINE")) return localMachine;
        if (folded == users->folded || folded == FoldName("HKEY_USERS")) return users;
        return nullptr;
    }

    // For the fixture calls: "HKCU\\A\\B" to its node, created on demand.
    std::shared_ptr<Node> FindPath(std::string_view keyPath, bool create) const {
        const std::size_t slash = keyPath.find('\\');
        auto node = RootByName(keyPath.substr(0, slash));
        if (!node || slash == std::string_view::npos) return node;
        std::vector<std::string_view> parts;
        if (SplitRegistryPath(keyPath.substr(slash + 1), parts) != kSuccess) return nullptr;
        std::size_t found = 0;
        node = Walk(node, parts, found);
        if (found < parts.size() && !create) return nullptr;
        for (; found < parts.size(); ++found) node = AddSubkey(*node, parts[found]);
        return node;
    }

    static void Visit(const Node& node, const KeyVisitor& visit) {
        visit(node.Path(), node.Values());
        for (const auto& sub : node.subkeys) Visit(*sub, visit);
    }
};

MemoryStore::MemoryStore() : impl_(std::make_unique<Impl>()) {}

MemoryStore::MemoryStore(std::string_view userRoot) : MemoryStore() {
    if (auto node = impl_->FindPath(userRoot, true)) impl_->userRoot = std::move(node);
}

MemoryStore::~MemoryStore() = default;

KeyHandle MemoryStore::Root(PredefinedRoot root) {
    return root == PredefinedRoot::CurrentUser ? kCurrentUserHandle : kLocalMachineHandle;
}

Status MemoryStore::OpenKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    key = kNoKey;
    Impl::Walked walked;
    if (const Status status = impl_->BeginPath(StoreCall::OpenKey, base, path, walked)) return status;
    if (walked.badName) return walked.badName;
    if (!walked.Complete()) return kFileNotFound;
    if (impl_->IsDenied(*walked.node)) return kAccessDenied;
    key = impl_->NewHandle(std::move(walked.node));
    return kSuccess;
}

Status MemoryStore::CreateKey(KeyHandle base, std::string_view path, KeyHandle& key) {
    key = kNoKey;
    Impl::Walked walked;
    if (const Status status = impl_->BeginPath(StoreCall::CreateKey, base, path, walked)) return status;
    // Access is checked before the first change, so a refused create leaves no half-made path behind.
    std::string probe = walked.node->Path();
    if (impl_->IsDenied(probe)) return kAccessDenied;
    for (std::size_t i = walked.found; i < walked.parts.size(); ++i) {
        probe += "\\" + std::string(walked.parts[i]);
        if (impl_->IsDenied(probe)) return kAccessDenied;
    }
    auto target = std::move(walked.node);
    for (std::size_t i = walked.found; i < walked.parts.size(); ++i)
        target = Impl::AddSubkey(*target, walked.parts[i]);
    // The registry creates one level after another, so the levels before a refused name stay.
    if (walked.badName) return walked.badName;
    key = impl_->NewHandle(std::move(target));
    return kSuccess;
}

Status MemoryStore::CloseKey(KeyHandle key) {
    const auto path = [&] { return impl_->PathOf(key); };
    if (const Status fault = impl_->Enter(StoreCall::CloseKey, path, {})) return fault;
    if (key == kCurrentUserHandle || key == kLocalMachineHandle) return kSuccess;
    return impl_->handles.erase(key) ? kSuccess : kInvalidHandle;
}

Status MemoryStore::QueryValue(KeyHandle key, std::string_view name, std::uint32_t* type, std::uint8_t* data,
                               std::uint32_t* size) {
    std::shared_ptr<Node> node;
    if (const Status status = impl_->Begin(StoreCall::QueryValue, key, name, node)) return status;
    if (data && !size) return kInvalidParameter;
    const StoredValue* it = node->FindValue(name);
    if (!it) return kFileNotFound;
    const auto stored = static_cast<std::uint32_t>(it->data.size());
    if (type) *type = it->type;
    if (!data) {
        if (size) *size = stored;
        return kSuccess;
    }
    const std::uint32_t capacity = *size;
    *size = stored;
    if (capacity < stored) return kMoreData;
    std::copy(it->data.begin(), it->data.end(), data);
    return kSuccess;
}

Status MemoryStore::SetValue(KeyHandle key, std::string_view name, std::uint32_t type,
                             const std::uint8_t* data, std::uint32_t size) {
    std::shared_ptr<Node> node;
    if (const Status status = impl_->Begin(StoreCall::SetValue, key, name, node)) return status;
    if (!data && size) return kInvalidParameter;
    node->Set(name, type, std::vector<std::uint8_t>(data, data + size));
    return kSuccess;
}

Status MemoryStore::DeleteValue(KeyHandle key, std::string_view name) {
    std::shared_ptr<Node> node;
    if (const Status status = impl_->Begin(StoreCall::DeleteValue, key, name, node)) return status;
    return node->EraseValue(name) ? kSuccess : kFileNotFound;
}

Status MemoryStore::DeleteKey(KeyHandle base, std::string_view path) {
    Impl::Walked walked;
    if (const Status status = impl_->BeginPath(StoreCall::DeleteKey, base, path, walked)) return status;
    if (walked.badName) return walked.badName;
    if (!walked.Complete()) return kFileNotFound;
    const auto& target = walked.node;
    if (!target->parent || !target->subkeys.empty() || impl_->IsDenied(*target)) return kAccessDenied;
    auto& siblings = target->parent->subkeys;
    siblings.erase(std::find(siblings.begin(), siblings.end(), target));
    target->parent->subkeyIndex.erase(target->folded);
    target->deleted = true;
    target->parent = nullptr;
    return kSuccess;
}

Status MemoryStore::QueryInfo(KeyHandle key, KeyInfo& info) {
    std::shared_ptr<Node> node;
    if (const Status status = impl_->Begin(StoreCall::QueryInfo, key, {}, node)) return status;
    info = KeyInfo{};
    info.subkeys = static_cast<std::uint32_t>(node->subkeys.size());
    for (const auto& sub : node->subkeys)
        info.maxSubkeyLength = std::max(info.maxSubkeyLength, Utf16Length(sub->name));
    info.values = static_cast<std::uint32_t>(node->Values().size());
    for (const auto& v : node->Values())
        info.maxValueNameLength = std::max(info.maxValueNameLength, Utf16Length(v.name));
    return kSuccess;
}

namespace {
Status HandOutName(const std::string& stored, std::uint32_t capacity, std::string& name) {
    if (Utf16Length(stored) + 1 > capacity) return kMoreData;
    name = stored;
    return kSuccess;
}
}  // namespace

Status MemoryStore::EnumKey(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) {
    std::shared_ptr<Node> node;
    if (const Status status = impl_->Begin(StoreCall::EnumKey, key, {}, node)) return status;
    if (index >= node->subkeys.size()) return kNoMoreItems;
    return HandOutName(node->subkeys[index]->name, capacity, name);
}

Status MemoryStore::EnumValue(KeyHandle key, std::uint32_t index, std::uint32_t capacity, std::string& name) {
    std::shared_ptr<Node> node;
    if (const Status status = impl_->Begin(StoreCall::EnumValue, key, {}, node)) return status;
    const auto& values = node->Values();
    if (index >= values.size()) return kNoMoreItems;
    return HandOutName(values[index].name, capacity, name);
}

void MemoryStore::PutValue(std::string_view keyPath, std::string_view name, std::uint32_t type,
                           std::vector<std::uint8_t> data) {
    const auto node = impl_->FindPath(keyPath, true);
    if (node) node->Set(name, type, std::move(data));
}

void MemoryStore::PutKey(std::string_view keyPath) {
    impl_->FindPath(keyPath, true);
}

void MemoryStore::PutSubkeys(std::string_view keyPath, const std::vector<std::string>& names) {
    const auto node = impl_->FindPath(keyPath, true);
    if (!node) return;
    for (const std::string& name : names)
        if (!node->FindSubkey(FoldName(name))) Impl::AddSubkey(*node, name);
}

void MemoryStore::PutValues(std::string_view keyPath, std::vector<StoredValue> values) {
    const auto node = impl_->FindPath(keyPath, true);
    if (!node) return;
    for (StoredValue& value : values) node->Set(value.name, value.type, std::move(value.data));
}

bool MemoryStore::KeyExists(std::string_view keyPath) const {
    return impl_->FindPath(keyPath, false) != nullptr;
}

std::optional<StoredValue> MemoryStore::GetValue(std::string_view keyPath, std::string_view name) const {
    const auto node = impl_->FindPath(keyPath, false);
    if (!node) return std::nullopt;
    const StoredValue* value = node->FindValue(name);
    if (!value) return std::nullopt;
    return *value;
}

void MemoryStore::VisitValues(std::string_view keyPath,
                              const std::function<void(const StoredValue&)>& visit) const {
    if (const auto node = impl_->FindPath(keyPath, false))
        for (const StoredValue& value : node->Values()) visit(value);
}

std::vector<StoredValue> MemoryStore::Values(std::string_view keyPath) const {
    const auto node = impl_->FindPath(keyPath, false);
    return node ? node->Values() : std::vector<StoredValue>{};
}

std::vector<std::string> MemoryStore::Subkeys(std::string_view keyPath) const {
    std::vector<std::string> names;
    if (const auto node = impl_->FindPath(keyPath, false))
        for (const auto& sub : node->subkeys) names.push_back(sub->name);
    return names;
}

void MemoryStore::VisitKeys(const KeyVisitor& visit) const {
    Impl::Visit(*impl_->currentUser, visit);
    Impl::Visit(*impl_->localMachine, visit);
    // The users' hives show once there is one, so a store that never had any looks as it always did.
    if (!impl_->users->subkeys.empty() || !impl_->users->Values().empty()) Impl::Visit(*impl_->users, visit);
}

std::vector<std::string> MemoryStore::Snapshot() const {
    std::vector<std::string> lines;
    VisitKeys([&lines](const std::string& path, const std::vector<StoredValue>& values) {
        lines.push_back(path);
        for (const auto& v : values)
            lines.push_back(path + " : [" + v.name + "] type " + std::to_string(v.type) + " = " +
                            HexBytes(v.data));
    });
    std::sort(lines.begin(), lines.end());
    return lines;
}

void MemoryStore::DenyAccess(std::string_view keyPath) {
    // Stored under the root's short name, the form Path() produces.
    const std::size_t slash = keyPath.find('\\');
    const auto root = impl_->RootByName(keyPath.substr(0, slash));
    if (!root) return;
    std::string path = root->name;
    if (slash != std::string_view::npos) path += std::string(keyPath.substr(slash));
    impl_->denied.insert(FoldName(path));
}

void MemoryStore::SetFaultHook(std::function<Status(const StoreCallInfo&)> hook) {
    impl_->faultHook = std::move(hook);
}

std::uint64_t MemoryStore::CallCount() const {
    return impl_->callCount;
}

const std::vector<StoreCallInfo>& MemoryStore::CallLog() const {
    return impl_->log;
}

void MemoryStore::SetCallLogging(bool on) {
    impl_->logging = on;
}

std::size_t MemoryStore::OpenHandleCount() const {
    return impl_->handles.size();
}

std::vector<std::uint8_t> SzData(std::string_view utf8) {
    return Utf8ToRegistryBytes(utf8);
}

std::vector<std::uint8_t> DwordData(std::uint32_t value) {
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

}  // namespace regtweak
