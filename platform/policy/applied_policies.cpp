#include "platform/policy/applied_policies.h"

#include <algorithm>
#include <array>

namespace regtweak {
namespace {

// The halves' names are ASCII; the folder before them need not be.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EndsWithNoCase(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

}  // namespace

bool IsDomainPolicy(const AppliedPolicyEntry& entry) {
    if (entry.gpoLink == kLinkedToMachine) return false;
    return entry.fileSysPath.starts_with("\\\\");
}

std::string PolicyFolderOfEntry(std::string_view fileSysPath) {
    while (fileSysPath.ends_with('\\')) fileSysPath.remove_suffix(1);
    for (const std::string_view half : std::array<std::string_view, 2>{"\\User", "\\Machine"}) {
        if (EndsWithNoCase(fileSysPath, half)) {
            fileSysPath.remove_suffix(half.size());
            break;
        }
    }
    return std::string(fileSysPath);
}

std::string NameOfEntry(const AppliedPolicyEntry& entry) {
    return entry.displayName.empty() ? entry.gpoName : entry.displayName;
}

}  // namespace regtweak
