#include "app/files/save_state.h"

#include "app/files/state_files.h"
#include "platform/files/paths.h"
#include "platform/text/ascii_text.h"
#include "settings/export_plan.h"

namespace regtweak {

bool IsRegFilePath(const std::string& path) {
    return EndsWithAsciiNoCase(path, ".reg");
}

std::string SaveState(const std::string& path, const FormState& state, TargetKind kind) {
    StateForm form;
    form.state = state;
    const SavedFileKind file = IsRegFilePath(path) ? SavedFileKind::Reg : SavedFileKind::PolicyFolder;
    const std::vector<ChosenSetting> chosen = ChooseForFile(form, kind, file);
    const WrittenStateFiles written =
        file == SavedFileKind::Reg ? WriteRegFile(path, chosen) : WritePolicyFolder(path, chosen);
    std::string text = PathLines(written.files);
    if (!written.mergedInto.empty())
        text += "\nФайлы политики уже были в папке: записи других программ в них сохранены без изменений.";
    return text;
}

}  // namespace regtweak
