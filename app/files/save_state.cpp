#include "app/files/save_state.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/full_path.h"
#include "platform/text/ascii_text.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"
#include "settings/export_plan.h"
#include "settings/pol_export.h"
#include "settings/reg_export.h"

namespace regtweak {
namespace {

void MakeFolder(const std::string& path) {
    if (!CreateDirectoryW(Win32FilePath(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("Не удалось создать папку \"" + path +
                                 "\": " + SystemMessage(GetLastError()));
}

std::string Joined(std::string folder, std::string_view name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + std::string(name);
}

std::string SaveRegFile(const std::string& path, const StateForm& form, TargetKind kind) {
    std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    if (kind == TargetKind::Policy) {
        // What a policy does not say is not said in the file either.
        std::erase_if(chosen, [](const ChosenSetting& c) { return c.mark == CheckMark::Mixed; });
    }
    WriteFileAtomically(path, RegFileBytes(chosen));
    return path;
}

// The Group Policy export's files, made anew: a registry's cleared settings get no entry, as the export
// writes them; a policy's states are written as OK writes them.
std::string SavePolicyFolder(const std::string& folder, const StateForm& form, TargetKind kind) {
    std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    if (kind == TargetKind::Registry) LeaveClearedUnstated(chosen);
    MakeFolder(folder);
    std::string written;
    for (const auto& [half, root] : {std::pair{"User", PredefinedRoot::CurrentUser},
                                     std::pair{"Machine", PredefinedRoot::LocalMachine}}) {
        const std::string sub = Joined(folder, half);
        const std::string path = Joined(sub, "Registry.pol");
        MakeFolder(sub);
        WriteFileAtomically(path, RegistryPolBytes(chosen, root));
        written += (written.empty() ? "" : "\n") + path;
    }
    return written;
}

}  // namespace

bool IsRegFilePath(const std::string& path) {
    return EndsWithAsciiNoCase(path, ".reg");
}

std::string SaveState(const std::string& path, const FormState& state, TargetKind kind) {
    StateForm form;
    form.state = state;
    return IsRegFilePath(path) ? SaveRegFile(path, form, kind) : SavePolicyFolder(path, form, kind);
}

}  // namespace regtweak
