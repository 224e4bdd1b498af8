#include "settings/documented_versions.h"

#include <array>

#include "platform/text/quoted.h"

namespace regtweak {
namespace {

// Microsoft, "Changes to Group Policy settings for Windows 10 Start": the Start policy settings that "do
// not work on Windows 10", each from the version it was deprecated in (Windows 8 is 6.2).
struct Deprecated {
    std::string_view value;  // the catalogue's value name
    WindowsVersion from;
};
constexpr WindowsVersion kWindows8{6, 2, 0};
constexpr WindowsVersion kWindows10{10, 0, 0};
constexpr std::array<Deprecated, 4> kDeprecated{{
    {"NoFavoritesMenu", kWindows8},   // "Remove Favorites menu from Start Menu"
    {"NoRecentDocsMenu", kWindows8},  // "Remove Recent Items menu from Start Menu"
    {"NoRun", kWindows10},            // "Remove Run menu from Start Menu"
    {"NoSetFolders", kWindows10},     // "Remove programs on Settings menu"
}};

constexpr std::string_view kNote = "В этой версии Windows параметр не действует (документация Microsoft)";

}  // namespace

bool DocumentedToWork(const Setting& setting, WindowsVersion version) {
    for (const Deprecated& entry : kDeprecated) {
        if (entry.value == setting.value) return version < entry.from;
    }
    return true;
}

std::string_view VersionNote(List list, int index, WindowsVersion version) {
    const std::size_t at = CatalogueIndexOf(list, index);
    if (at == kCatalogue.size() || DocumentedToWork(kCatalogue[at], version)) return {};
    return kNote;
}

std::string IneffectiveSettingWarning(const Setting& setting, WindowsVersion version) {
    if (DocumentedToWork(setting, version)) return {};
    return "Параметр " + Quoted(setting.caption) +
           " записан, но в этой версии Windows он не действует (документация Microsoft).";
}

}  // namespace regtweak
