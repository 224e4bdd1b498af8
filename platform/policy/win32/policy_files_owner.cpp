#include "platform/policy/win32/policy_files_owner.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/errors.h"
#include "platform/text/quoted.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// An object's name holds no backslash. Every copy spells the folders alike (from the system folder), so
// folding the case of ASCII letters is enough to make one name of one folder.
std::wstring NameOfFolder(const std::string& folder) {
    std::wstring name = Widen(folder);
    for (wchar_t& c : name) {
        if (c == L'\\') c = L'/';
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return L"PolicyFiles_" + name;
}

}  // namespace

PolicyFilesOwnership PolicyFilesOwnership::Take(const LocalPolicyFiles& files, DWORD waitMs) {
    std::vector<std::pair<std::wstring, std::string>> folders{
        {NameOfFolder(files.machineFolder), files.machineFolder}};
    if (!files.SameFolder()) folders.emplace_back(NameOfFolder(files.userFolder), files.userFolder);
    // Always taken in one order, so that two copies never each hold one and wait for the other.
    std::sort(folders.begin(), folders.end());
    std::vector<OwnedName> names;
    for (const auto& [name, folder] : folders) {
        std::optional<OwnedName> owned = OwnedName::Take(ProgramNames(), name, waitMs);
        if (!owned) {
            throw EUserTargetError("Файлы политики в папке " + Quoted(folder) +
                                   " сейчас записывает другая копия этой программы. Ни один файл политики не "
                                   "изменён; нажмите OK ещё раз, когда она закончит.");
        }
        names.push_back(std::move(*owned));
    }
    return PolicyFilesOwnership(std::move(names));
}

}  // namespace regtweak
