#include "platform/policy/policy_tree.h"

#include <algorithm>

#include "platform/policy/policy_forms.h"
#include "platform/registry_name.h"

namespace regtweak {
namespace {

// A policy file names keys from its root; a stray backslash before or between names means nothing.
template <typename Visit>
void ForEachName(std::string_view path, const Visit& visit) {
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        if (end > start) visit(path.substr(start, end - start));
        start = end + 1;
    }
}

// A key's values while its entries are applied: in enumeration order, found by folded name.
class ValueList {
public:
    void Set(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data, bool soft) {
        std::u16string folded = FoldRegistryName(name);
        if (const auto it = at_.find(folded); it != at_.end()) {
            if (soft) return;
            values_[it->second].type = type;  // replacing a value keeps its place
            values_[it->second].data.assign(data.begin(), data.end());
            return;
        }
        at_.emplace(std::move(folded), values_.size());
        values_.push_back(StoredValue{std::string(name), type, {data.begin(), data.end()}});
        erased_.push_back(false);
    }
    void Erase(std::string_view name) {
        const auto it = at_.find(FoldRegistryName(name));
        if (it == at_.end()) return;
        erased_[it->second] = true;
        at_.erase(it);
    }
    void Clear() {
        values_.clear();
        erased_.clear();
        at_.clear();
    }
    std::vector<StoredValue> Take() && {
        std::vector<StoredValue> kept;
        kept.reserve(at_.size());
        for (std::size_t i = 0; i < values_.size(); ++i)
            if (!erased_[i]) kept.push_back(std::move(values_[i]));
        return kept;
    }

private:
    std::vector<StoredValue> values_;
    std::vector<bool> erased_;
    std::unordered_map<std::u16string, std::size_t> at_;
};

}  // namespace

std::u16string PolicyTree::FoldedPath(std::string_view path) {
    std::u16string folded;
    ForEachName(path, [&](std::string_view name) {
        if (!folded.empty()) folded += u'\\';
        folded += FoldRegistryName(name);
    });
    return folded;
}

PolicyTree::PolicyTree(const PolicyFile& file) : file_(file) {
    keys_.emplace_back();
    live_.emplace(std::u16string(), kRoot);
    entryKeyNumbers_.reserve(file.Size());
    // Entries of one key mostly come together: the key of the entry before is tried first, by its bytes.
    std::size_t lastKey = kNone;
    std::size_t lastNumber = kNone;
    for (std::size_t i = 0; i < file.Size(); ++i) {
        const std::span<const std::uint8_t> keyBytes = file.KeyBytes(i);
        if (lastKey == kNone || !std::equal(keyBytes.begin(), keyBytes.end(), file.KeyBytes(i - 1).begin(),
                                            file.KeyBytes(i - 1).end())) {
            const std::string key = file.Key(i);
            const std::u16string folded = FoldedPath(key);
            lastNumber = numbers_.try_emplace(folded, numbers_.size()).first->second;
            const auto live = live_.find(folded);
            lastKey = live != live_.end() ? live->second : Ensure(key);
        }
        keys_[lastKey].entries.push_back(i);
        entryKeyNumbers_.push_back(lastNumber);
        if (!file.IsInstruction(i) ||
            InstructionOf(file.Value(i), file.Type(i), file.Data(i).size()).action !=
                PolicyAction::DeleteKeys)
            continue;
        for (const std::string& name : ListedNames(file.Data(i))) {
            const auto target = live_.find(FoldedPath(keys_[lastKey].path + "\\" + name));
            if (target != live_.end() && target->second != lastKey) Remove(target->second);
        }
    }
}

std::size_t PolicyTree::Ensure(std::string_view path) {
    std::size_t key = kRoot;
    ForEachName(path, [&](std::string_view name) {
        const Key& parent = keys_[key];
        Key child;
        child.path = parent.path.empty() ? std::string(name) : parent.path + "\\" + std::string(name);
        child.folded =
            parent.folded.empty() ? FoldRegistryName(name) : parent.folded + u'\\' + FoldRegistryName(name);
        child.name = child.path.size() - name.size();
        if (const auto live = live_.find(child.folded); live != live_.end()) {
            key = live->second;
            return;
        }
        const std::size_t made = keys_.size();
        live_.emplace(child.folded, made);
        keys_[key].children.push_back(made);
        keys_.push_back(std::move(child));
        key = made;
    });
    return key;
}

void PolicyTree::Remove(std::size_t key) {
    keys_[key].gone = true;
    live_.erase(keys_[key].folded);
    for (const std::size_t child : keys_[key].children)
        if (!keys_[child].gone) Remove(child);
}

std::size_t PolicyTree::Find(const std::u16string& folded) const {
    const auto it = live_.find(folded);
    return it == live_.end() ? kNone : it->second;
}

std::string_view PolicyTree::NameOf(std::size_t key) const {
    return std::string_view(keys_[key].path).substr(keys_[key].name);
}

std::size_t PolicyTree::KeyNumber(const std::u16string& folded) const {
    const auto it = numbers_.find(folded);
    return it == numbers_.end() ? kNone : it->second;
}

std::vector<StoredValue> PolicyTree::ValuesOf(std::size_t key) const {
    ValueList values;
    for (const std::size_t index : keys_[key].entries) {
        const std::string value = file_.Value(index);
        const std::span<const std::uint8_t> data = file_.Data(index);
        const PolicyInstruction instruction = InstructionOf(value, file_.Type(index), data.size());
        switch (instruction.action) {
            case PolicyAction::SetValue:
            case PolicyAction::SoftValue:
                values.Set(instruction.name, file_.Type(index), data,
                           instruction.action == PolicyAction::SoftValue);
                break;
            case PolicyAction::DeleteValue:
                values.Erase(instruction.name);
                break;
            case PolicyAction::DeleteAllValues:
                values.Clear();
                break;
            case PolicyAction::DeleteValues:
                for (const std::string& name : ListedNames(data)) values.Erase(name);
                break;
            case PolicyAction::KeyOnly:
            case PolicyAction::DeleteKeys:
            case PolicyAction::Ignored:
                break;
        }
    }
    return std::move(values).Take();
}

}  // namespace regtweak
