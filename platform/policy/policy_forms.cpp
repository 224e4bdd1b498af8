#include "platform/policy/policy_forms.h"

#include <array>

#include "platform/registry/registry_name.h"
#include "platform/registry/registry_store.h"
#include "platform/text/ascii_text.h"
#include "platform/text/utf.h"

namespace regtweak {
namespace {

// The instructions without a name after them may be followed by blanks (the documented form of
// "**DeleteKeys" ends in a space or the terminator) and "**delvals" by its dot.
bool IsCode(std::string_view value, std::string_view code) {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (!value.empty() && value.back() == '.') value.remove_suffix(1);
    return EqualAsciiNoCase(value, code);
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

PolicyInstruction InstructionOf(std::string_view value, std::uint32_t type, std::size_t dataSize) {
    if (StartsWithAsciiNoCase(value, "**")) {
        constexpr std::string_view kSoft = "**soft.";
        if (StartsWithAsciiNoCase(value, kDeleteValuePrefix))
            return {PolicyAction::DeleteValue, value.substr(kDeleteValuePrefix.size())};
        if (StartsWithAsciiNoCase(value, kSoft)) return {PolicyAction::SoftValue, value.substr(kSoft.size())};
        if (IsCode(value, "**delvals")) return {PolicyAction::DeleteAllValues, {}};
        if (IsCode(value, "**deletevalues")) return {PolicyAction::DeleteValues, {}};
        if (IsCode(value, "**deletekeys")) return {PolicyAction::DeleteKeys, {}};
        return {PolicyAction::Ignored, {}};
    }
    if (value.empty() || type == kRegNone || dataSize == 0) return {PolicyAction::KeyOnly, {}};
    return {PolicyAction::SetValue, value};
}

std::vector<std::string> ListedNames(std::span<const std::uint8_t> data) {
    std::vector<std::string> names;
    const std::string text = RegistryBytesToUtf8(data);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(';', start), text.size());
        const std::string_view name = Trimmed(std::string_view(text).substr(start, end - start));
        if (!name.empty()) names.emplace_back(name);
        start = end + 1;
    }
    return names;
}

bool IsUnderPolicyKeys(std::string_view key) {
    static const std::array<std::vector<std::u16string>, 2> kRoots = [] {
        std::array<std::vector<std::u16string>, 2> roots;
        for (const char* part : {"Software", "Policies"}) roots[0].push_back(FoldRegistryName(part));
        for (const char* part : {"Software", "Microsoft", "Windows", "CurrentVersion", "Policies"})
            roots[1].push_back(FoldRegistryName(part));
        return roots;
    }();
    std::vector<std::string_view> parts;
    if (SplitRegistryPath(key, parts) != kSuccess) return false;
    for (const auto& root : kRoots) {
        if (parts.size() < root.size()) continue;
        bool below = true;
        for (std::size_t i = 0; i < root.size() && below; ++i) below = FoldRegistryName(parts[i]) == root[i];
        if (below) return true;
    }
    return false;
}

}  // namespace regtweak
