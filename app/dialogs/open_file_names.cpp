#include "app/dialogs/open_file_names.h"

namespace regtweak {

namespace {

std::wstring_view TakeUntilNull(std::wstring_view buffer, std::size_t from) {
    if (from >= buffer.size()) return {};
    const std::wstring_view rest = buffer.substr(from);
    return rest.substr(0, rest.find(L'\0'));
}

}  // namespace

std::vector<std::wstring> SplitChosenFiles(std::wstring_view buffer, WORD fileOffset) {
    const std::wstring_view first = TakeUntilNull(buffer, 0);
    const bool several = fileOffset > 0 && fileOffset <= buffer.size() && buffer[fileOffset - 1] == L'\0';
    if (!several)
        return first.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{std::wstring(first)};

    std::wstring folder(first);
    // A drive's root comes back as "C:\", already ending in the separator.
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    std::vector<std::wstring> paths;
    for (std::size_t at = fileOffset;;) {
        const std::wstring_view name = TakeUntilNull(buffer, at);
        if (name.empty()) break;
        paths.push_back(folder + std::wstring(name));
        at += name.size() + 1;
    }
    return paths;
}

}  // namespace regtweak
