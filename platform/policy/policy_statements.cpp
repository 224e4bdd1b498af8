#include "platform/policy/policy_statements.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "platform/policy/policy_forms.h"
#include "platform/registry/registry_name.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && FoldRegistryName(a) == FoldRegistryName(b);
}

bool Lists(std::span<const std::uint8_t> data, std::string_view value) {
    const std::vector<std::string> names = ListedNames(data);
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& name) { return SameName(name, value); });
}

// The keys a key's entries can come from: the key itself and every key above it that the file names,
// each by the tree's number for its folded path.
struct Reach {
    std::u16string folded;  // the key's own folded path
    std::size_t own = PolicyTree::kNone;
    std::vector<std::pair<std::size_t, std::u16string>> above;  // number and folded path, root first

    Reach(const PolicyTree& tree, std::string_view key) : folded(PolicyTree::FoldedPath(key)) {
        own = tree.KeyNumber(folded);
        for (std::size_t cut = 0; cut != std::u16string::npos && cut < folded.size();
             cut = folded.find(u'\\', cut + 1)) {
            std::u16string prefix = folded.substr(0, cut);
            if (const std::size_t number = tree.KeyNumber(prefix); number != PolicyTree::kNone)
                above.emplace_back(number, std::move(prefix));
        }
    }

    // The folded path of a key above, or nothing when the number is not one above.
    const std::u16string* Above(std::size_t number) const {
        for (const auto& [n, path] : above)
            if (n == number) return &path;
        return nullptr;
    }

    // Whether a "**DeleteKeys" in the key at path lists the key or one above it.
    bool DeletedBy(const std::u16string& path, std::span<const std::uint8_t> data) const {
        return std::ranges::any_of(ListedNames(data), [&](const std::string& name) {
            const std::u16string below = PolicyTree::FoldedPath(name);
            if (below.empty()) return false;
            std::u16string doomed = path;
            if (!doomed.empty()) doomed += u'\\';
            doomed += below;
            return PolicyTree::IsBelowOrAt(folded, doomed);
        });
    }
};

// How an entry stands to a value of a key it reaches.
enum class Effect { None, Set, Soft, Delete };

// Calls visit(entry, effect) for every entry that reaches value in the key, in file order; value empty
// asks for every value of the key, every entry of the key then reaching it.
template <typename Visit>
void ForEachEntryReaching(const PolicyFile& file, const PolicyTree& tree, std::string_view key,
                          std::string_view value, const Visit& visit) {
    const Reach reach(tree, key);
    if (reach.own == PolicyTree::kNone && reach.above.empty()) return;
    for (std::size_t entry = 0; entry < file.Size(); ++entry) {
        const std::size_t number = tree.KeyNumberOf(entry);
        if (number == reach.own) {
            const std::string name = file.Value(entry);
            const std::span<const std::uint8_t> data = file.Data(entry);
            const PolicyInstruction instruction = InstructionOf(name, file.Type(entry), data.size());
            Effect effect = Effect::None;
            switch (instruction.action) {
                case PolicyAction::SetValue:
                    if (value.empty() || SameName(instruction.name, value)) effect = Effect::Set;
                    break;
                case PolicyAction::SoftValue:
                    if (value.empty() || SameName(instruction.name, value)) effect = Effect::Soft;
                    break;
                case PolicyAction::DeleteValue:
                    if (value.empty() || SameName(instruction.name, value)) effect = Effect::Delete;
                    break;
                case PolicyAction::DeleteAllValues:
                    effect = Effect::Delete;
                    break;
                case PolicyAction::DeleteValues:
                    if (value.empty() || Lists(data, value)) effect = Effect::Delete;
                    break;
                case PolicyAction::KeyOnly:
                case PolicyAction::DeleteKeys:  // its subkeys, never the key itself
                case PolicyAction::Ignored:
                    break;
            }
            if (effect != Effect::None || value.empty()) visit(entry, effect);
            continue;
        }
        const std::u16string* path = reach.Above(number);
        if (path == nullptr || !file.IsInstruction(entry)) continue;
        const std::span<const std::uint8_t> data = file.Data(entry);
        if (InstructionOf(file.Value(entry), file.Type(entry), data.size()).action ==
                PolicyAction::DeleteKeys &&
            reach.DeletedBy(*path, data))
            visit(entry, Effect::Delete);
    }
}

std::string SingleBackslashes(std::string_view key) {
    std::string joined;
    std::size_t start = 0;
    while (start <= key.size()) {
        const std::size_t end = std::min(key.find('\\', start), key.size());
        if (end > start) {
            if (!joined.empty()) joined += '\\';
            joined += key.substr(start, end - start);
        }
        start = end + 1;
    }
    return joined;
}

}  // namespace

ClientAction ClientActionOn(const PolicyFile& file, const PolicyTree& tree, std::string_view key,
                            std::string_view value) {
    ClientAction action;
    ForEachEntryReaching(file, tree, key, value, [&](std::size_t entry, Effect effect) {
        switch (effect) {
            case Effect::None:
                return;
            case Effect::Soft:
                // Set only where the value is missing: not over a value the file has set already.
                if (action.kind == ClientAction::Kind::Set) return;
                [[fallthrough]];
            case Effect::Set: {
                const std::span<const std::uint8_t> data = file.Data(entry);
                action = {ClientAction::Kind::Set,
                          effect == Effect::Soft && action.kind == ClientAction::Kind::Untouched,
                          file.Type(entry),
                          {data.begin(), data.end()},
                          entry};
                return;
            }
            case Effect::Delete:
                action = {ClientAction::Kind::Deleted, false, 0, {}, entry};
                return;
        }
    });
    return action;
}

std::vector<std::size_t> EntriesActingOn(const PolicyFile& file, const PolicyTree& tree, std::string_view key,
                                         std::string_view value) {
    std::vector<std::size_t> entries;
    ForEachEntryReaching(file, tree, key, value,
                         [&](std::size_t entry, Effect) { entries.push_back(entry); });
    return entries;
}

std::string EntryText(const PolicyFile& file, std::size_t entry) {
    const std::string name = file.Value(entry);
    const std::span<const std::uint8_t> data = file.Data(entry);
    std::string text = "\"" + name + "\"";
    const PolicyAction action = InstructionOf(name, file.Type(entry), data.size()).action;
    if (action == PolicyAction::DeleteValues || action == PolicyAction::DeleteKeys) {
        std::string listed;
        for (const std::string& item : ListedNames(data)) listed += (listed.empty() ? "" : ";") + item;
        text += " = \"" + listed + "\"";
    }
    return text + " (раздел " + SingleBackslashes(file.Key(entry)) + ")";
}

std::vector<RegStatement> PolicyStatements(const PolicyFile& file, PredefinedRoot root) {
    std::vector<RegStatement> statements;
    statements.reserve(file.Size());
    for (std::size_t i = 0; i < file.Size(); ++i) {
        RegStatement statement;
        statement.root = root;
        statement.key = SingleBackslashes(file.Key(i));
        statement.place = {FilePlace::Unit::ByteOffset, file.Source(i).begin};
        const std::string name = file.Value(i);
        const std::span<const std::uint8_t> data = file.Data(i);
        const PolicyInstruction instruction = InstructionOf(name, file.Type(i), data.size());
        const auto add = [&](RegStatement::Action action, std::string_view key, std::string_view value) {
            RegStatement made = statement;
            made.action = action;
            made.key = std::string(key);
            made.name = std::string(value);
            statements.push_back(std::move(made));
        };
        switch (instruction.action) {
            case PolicyAction::SetValue:
                statement.type = file.Type(i);
                statement.data.assign(data.begin(), data.end());
                add(RegStatement::Action::SetValue, statement.key, name);
                break;
            case PolicyAction::DeleteValue:
                add(RegStatement::Action::DeleteValue, statement.key, instruction.name);
                break;
            case PolicyAction::DeleteAllValues:
                add(RegStatement::Action::DeleteAllValues, statement.key, {});
                break;
            case PolicyAction::DeleteValues:
                for (const std::string& listed : ListedNames(data))
                    add(RegStatement::Action::DeleteValue, statement.key, listed);
                break;
            case PolicyAction::DeleteKeys:
                for (const std::string& listed : ListedNames(data)) {
                    const std::string below = SingleBackslashes(listed);
                    if (below.empty()) continue;
                    add(RegStatement::Action::DeleteKey,
                        statement.key.empty() ? below : statement.key + "\\" + below, {});
                }
                break;
            case PolicyAction::SoftValue:
            case PolicyAction::KeyOnly:
            case PolicyAction::Ignored:
                statement.type = file.Type(i);
                statement.data.assign(data.begin(), data.end());
                add(RegStatement::Action::PolicyInstruction, statement.key, name);
                break;
        }
    }
    return statements;
}

}  // namespace regtweak
