#include "app/batch/save_state.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "app/batch/policy_marks_stand_in.h"
#include "platform/atomic_file.h"
#include "platform/policy/policy_store.h"
#include "platform/settings_registry.h"
#include "platform/system_message.h"
#include "platform/win32_text.h"
#include "settings/apply_settings.h"
#include "settings/export_plan.h"
#include "settings/policy_values.h"
#include "settings/reg_export.h"

namespace regtweak {
namespace {

void MakeFolder(const std::string& path) {
    if (!CreateDirectoryW(Widen(path).c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        throw std::runtime_error("Не удалось создать папку \"" + path +
                                 "\": " + SystemMessage(GetLastError()));
}

std::string Joined(std::string folder, std::string_view name) {
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
    return folder + std::string(name);
}

std::string SaveRegFile(const std::string& path, StateForm& form, TargetKind kind) {
    std::vector<ChosenSetting> chosen = ChooseAllSettings(form);
    if (kind == TargetKind::Policy) {
        // What a policy does not say is not said in the file either.
        std::erase_if(chosen, [&form](const ChosenSetting& c) {
            return form.Mark(c.setting->list, c.setting->index) == CheckMark::Mixed;
        });
    }
    WriteFileAtomically(path, RegFileBytes(chosen));
    return path;
}

// The same entries OK writes into a local policy, written into empty files.
std::string SavePolicyFolder(const std::string& folder, StateForm& form, TargetKind kind) {
    PolicyStore store(PolicyFile::Read({}), PolicyFile::Read({}), SettingsPolicyValues());
    {
        SettingsRegistry registry(store);
        ApplySettings(form, registry);
    }
    if (kind == TargetKind::Policy) {
        std::array<bool, kCatalogue.size()> rewrite{};
        rewrite.fill(true);
        StatePolicySettings(store, form, rewrite);
    }
    MakeFolder(folder);
    std::string written;
    for (const auto& [half, root] : {std::pair{"User", PredefinedRoot::CurrentUser},
                                     std::pair{"Machine", PredefinedRoot::LocalMachine}}) {
        const std::string sub = Joined(folder, half);
        const std::string path = Joined(sub, "Registry.pol");
        MakeFolder(sub);
        const PolicyStore::Written file = store.Write(root);
        WriteFileAtomicallyInPieces(path, file.file.Pieces());
        written += (written.empty() ? "" : "\n") + path;
    }
    return written;
}

}  // namespace

bool IsRegFilePath(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::ranges::transform(tail, tail.begin(),
                           [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return tail == ".reg";
}

std::string SaveState(const std::string& path, const FormState& state, TargetKind kind) {
    StateForm form;
    form.state = state;
    return IsRegFilePath(path) ? SaveRegFile(path, form, kind) : SavePolicyFolder(path, form, kind);
}

}  // namespace regtweak
