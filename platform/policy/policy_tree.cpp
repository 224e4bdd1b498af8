#include "platform/policy/policy_tree.h"

#include <algorithm>

#include "platform/policy/policy_forms.h"
#include "platform/registry/registry_name.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

// A path's units folded into out: a backslash separates names, and an empty name (a stray backslash
// before, after or between names) means nothing.
template <typename UnitAt>
void FoldPath(std::size_t count, const UnitAt& unitAt, std::u16string& out) {
    out.clear();
    bool inName = false;
    for (std::size_t i = 0; i < count; ++i) {
        const char16_t unit = unitAt(i);
        if (unit == u'\\') {
            inName = false;
            continue;
        }
        if (!inName && !out.empty()) out += u'\\';
        inName = true;
        // Names are nearly always ASCII: those units are folded here, without a call.
        out += unit < 0x80 ? static_cast<char16_t>(unit >= u'a' && unit <= u'z' ? unit - 0x20 : unit)
                           : FoldRegistryUnit(unit);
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
    const std::u16string units = Utf8ToUtf16(path);
    std::u16string folded;
    FoldPath(
        units.size(), [&](std::size_t i) { return units[i]; }, folded);
    return folded;
}

bool PolicyTree::IsBelowOrAt(std::u16string_view path, std::u16string_view key) {
    return path.size() >= key.size() && path.substr(0, key.size()) == key &&
           (path.size() == key.size() || key.empty() || path[key.size()] == u'\\');
}

PolicyTree::PolicyTree(const PolicyFile& file) : file_(file) {
    keys_.emplace_back();
    folded_.push_back(&numbers_.emplace(std::u16string(), 0).first->first);
    keyOfNumber_.push_back(kRoot);
    entryNumbers_.resize(file.Size());
    nextEntry_.assign(file.Size(), kNone);
    std::u16string folded;
    // Entries of one key mostly come together: an entry whose key has the bytes of the one before is
    // that key, with nothing looked up.
    std::size_t key = kNone;
    std::size_t number = kNone;
    for (std::size_t i = 0; i < file.Size(); ++i) {
        const std::span<const std::uint8_t> bytes = file.KeyBytes(i);
        if (key == kNone || !std::equal(bytes.begin(), bytes.end(), file.KeyBytes(i - 1).begin(),
                                        file.KeyBytes(i - 1).end())) {
            FoldPath(
                bytes.size() / 2,
                [&](std::size_t u) { return static_cast<char16_t>(bytes[2 * u] | (bytes[2 * u + 1] << 8)); },
                folded);
            number = Number(folded);
            key = keyOfNumber_[number] != kNone ? keyOfNumber_[number] : KeyAt(number, file.Key(i));
        }
        Key& named = keys_[key];
        (named.lastEntry == kNone ? named.firstEntry : nextEntry_[named.lastEntry]) = i;
        named.lastEntry = i;
        entryNumbers_[i] = number;
        if (!file.IsInstruction(i) ||
            InstructionOf(file.Value(i), file.Type(i), file.Data(i).size()).action !=
                PolicyAction::DeleteKeys)
            continue;
        for (const std::string& name : ListedNames(file.Data(i))) {
            std::u16string target = *folded_[number];
            const std::u16string below = FoldedPath(name);
            if (below.empty()) continue;
            if (!target.empty()) target += u'\\';
            target += below;
            const std::size_t doomed = Find(target);
            if (doomed != kNone && doomed != key) Remove(doomed);
        }
    }
}

std::size_t PolicyTree::Number(std::u16string_view folded) {
    if (const auto it = numbers_.find(folded); it != numbers_.end()) return it->second;
    const std::size_t number = folded_.size();
    folded_.push_back(&numbers_.emplace(std::u16string(folded), number).first->first);
    keyOfNumber_.push_back(kNone);
    return number;
}

// The key now at a number's path, made with its missing parents, each named as spelled spells it.
std::size_t PolicyTree::KeyAt(std::size_t number, std::string_view spelled) {
    if (keyOfNumber_[number] != kNone) return keyOfNumber_[number];
    while (!spelled.empty() && spelled.back() == '\\') spelled.remove_suffix(1);
    const std::size_t slash = spelled.rfind('\\');
    const std::u16string& folded = *folded_[number];
    const std::size_t cut = folded.rfind(u'\\');
    const std::size_t parentNumber = Number(
        cut == std::u16string::npos ? std::u16string_view() : std::u16string_view(folded).substr(0, cut));
    const std::size_t parent =
        KeyAt(parentNumber, slash == std::string_view::npos ? std::string_view() : spelled.substr(0, slash));
    Key made;
    made.parent = parent;
    made.number = number;
    made.name = std::string(slash == std::string_view::npos ? spelled : spelled.substr(slash + 1));
    const std::size_t key = keys_.size();
    keys_.push_back(std::move(made));
    Key& above = keys_[parent];
    (above.lastChild == kNone ? above.firstChild : keys_[above.lastChild].nextSibling) = key;
    above.lastChild = key;
    keyOfNumber_[number] = key;
    return key;
}

void PolicyTree::Remove(std::size_t key) {
    keys_[key].gone = true;
    if (keyOfNumber_[keys_[key].number] == key) keyOfNumber_[keys_[key].number] = kNone;
    for (std::size_t child = keys_[key].firstChild; child != kNone; child = keys_[child].nextSibling)
        if (!keys_[child].gone) Remove(child);
}

std::size_t PolicyTree::Find(std::u16string_view folded) const {
    const std::size_t number = KeyNumber(folded);
    return number == kNone ? kNone : keyOfNumber_[number];
}

std::size_t PolicyTree::KeyNumber(std::u16string_view folded) const {
    const auto it = numbers_.find(folded);
    return it == numbers_.end() ? kNone : it->second;
}

std::string PolicyTree::PathOf(std::size_t key) const {
    std::vector<const std::string*> names;
    for (; key != kRoot; key = keys_[key].parent) names.push_back(&keys_[key].name);
    std::reverse(names.begin(), names.end());
    std::string path;
    for (const std::string* name : names) {
        if (!path.empty()) path += '\\';
        path += *name;
    }
    return path;
}

std::vector<std::size_t> PolicyTree::ChildrenOf(std::size_t key) const {
    std::vector<std::size_t> children;
    for (std::size_t child = keys_[key].firstChild; child != kNone; child = keys_[child].nextSibling)
        if (!keys_[child].gone) children.push_back(child);
    return children;
}

std::vector<std::size_t> PolicyTree::EntriesOf(std::size_t key) const {
    std::vector<std::size_t> entries;
    for (std::size_t entry = keys_[key].firstEntry; entry != kNone; entry = nextEntry_[entry])
        entries.push_back(entry);
    return entries;
}

std::vector<StoredValue> PolicyTree::ValuesOf(std::size_t key) const {
    ValueList values;
    for (std::size_t entry = keys_[key].firstEntry; entry != kNone; entry = nextEntry_[entry]) {
        const std::string value = file_.Value(entry);
        const std::span<const std::uint8_t> data = file_.Data(entry);
        const PolicyInstruction instruction = InstructionOf(value, file_.Type(entry), data.size());
        switch (instruction.action) {
            case PolicyAction::SetValue:
            case PolicyAction::SoftValue:
                values.Set(instruction.name, file_.Type(entry), data,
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
