#include "app/files/state_files.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/files/atomic_file.h"
#include "platform/files/file_contents.h"
#include "platform/files/folders.h"
#include "platform/policy/policy_folder.h"
#include "settings/pol_export.h"
#include "settings/reg_export.h"

namespace regtweak {

WrittenStateFiles WriteRegFile(const std::string& path, std::span<const ChosenSetting> chosen) {
    WriteFileAtomically(path, RegFileBytes(chosen));
    return {{path}, {}};
}

WrittenStateFiles WritePolicyFolder(const std::string& folder, std::span<const ChosenSetting> chosen) {
    const std::string userPath = UserRegistryPol(folder);
    const std::string machinePath = MachineRegistryPol(folder);
    // Both files are read whole before either is written.
    std::optional<std::vector<std::uint8_t>> userBytes = ReadFileIfPresent(userPath);
    std::optional<std::vector<std::uint8_t>> machineBytes = ReadFileIfPresent(machinePath);
    const bool userExisted = userBytes.has_value();
    const bool machineExisted = machineBytes.has_value();
    const PolicyFileWrites writes = ExportIntoPolicyFiles({userPath, std::move(userBytes)},
                                                          {machinePath, std::move(machineBytes)}, chosen);
    WrittenStateFiles files;
    const struct {
        const std::optional<PolicyOutput>& file;
        std::string subfolder;
        const std::string& path;
        bool existed;
    } halves[] = {{writes.user, UserPolicyFolder(folder), userPath, userExisted},
                  {writes.machine, MachinePolicyFolder(folder), machinePath, machineExisted}};
    for (const auto& half : halves) {
        if (half.file) {
            MakeFolder(folder);
            MakeFolder(half.subfolder);
            WriteFileAtomicallyInPieces(half.path, half.file->Pieces());
        }
        files.files.push_back(half.path);
        if (half.existed) files.mergedInto.push_back(half.path);
    }
    return files;
}

}  // namespace regtweak
