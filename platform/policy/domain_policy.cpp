#include "platform/policy/domain_policy.h"

#include <algorithm>

#include "platform/policy/gpt_ini_file.h"
#include "platform/text/quoted.h"

namespace regtweak {
namespace {

constexpr std::string_view kUserListName = "gPCUserExtensionNames";
constexpr std::string_view kMachineListName = "gPCMachineExtensionNames";

std::uint32_t Half(std::uint32_t version, int shift) {
    return (version >> shift) & 0xFFFF;
}

std::uint32_t NewHalf(std::uint32_t directory, std::uint32_t file, int shift, bool changed) {
    std::uint32_t half = std::max(Half(directory, shift), Half(file, shift));
    if (!changed) return half;
    half = (half + 1) & 0xFFFF;
    return half == 0 ? 1 : half;
}

std::string WithTool(std::string_view attribute, const std::string& list, std::string_view tool) {
    try {
        return ListWithRegistryTool(list, tool);
    } catch (const GptIniError& e) {
        throw DirectoryPolicyError(std::string(attribute), e.reason);
    }
}

}  // namespace

DirectoryPolicyError::DirectoryPolicyError(std::string attribute, std::string reason)
    : std::runtime_error("Атрибут " + attribute + " объекта групповой политики: " + reason),
      attribute(std::move(attribute)),
      reason(std::move(reason)) {}

std::uint32_t RaisedDomainVersion(std::uint32_t directory, std::uint32_t file, PolicyHalves changed) {
    return NewHalf(directory, file, 16, changed.user) << 16 | NewHalf(directory, file, 0, changed.machine);
}

DomainPolicyUpdate PlanDomainPolicyUpdate(const DirectoryPolicy& loaded,
                                          const std::optional<std::vector<std::uint8_t>>& gptIni,
                                          PolicyHalves changed, PolicyHalves holds) {
    const std::vector<std::uint8_t> before = gptIni.value_or(std::vector<std::uint8_t>{});
    DomainPolicyUpdate update;
    update.directory = loaded;
    update.directory.versionNumber =
        RaisedDomainVersion(loaded.versionNumber, GptIniFileVersion(before), changed);
    update.gptIni = WithGptIniFileVersion(before, update.directory.versionNumber);
    if (changed.user && holds.user)
        update.directory.userExtensions = WithTool(kUserListName, loaded.userExtensions, kDomainUserToolGuid);
    if (changed.machine && holds.machine) {
        update.directory.machineExtensions =
            WithTool(kMachineListName, loaded.machineExtensions, kDomainMachineToolGuid);
    }
    return update;
}

std::optional<std::string> ChangedByAnotherEditor(
    std::string_view policyName, const DirectoryPolicy& loaded, const DirectoryPolicy& now,
    const std::optional<std::vector<std::uint8_t>>& loadedGptIni,
    const std::optional<std::vector<std::uint8_t>>& nowGptIni) {
    std::string what;
    if (now.versionNumber != loaded.versionNumber) {
        what = "номер версии в каталоге (был " + std::to_string(loaded.versionNumber) + ", стал " +
               std::to_string(now.versionNumber) + ")";
    } else if (now.userExtensions != loaded.userExtensions ||
               now.machineExtensions != loaded.machineExtensions) {
        what = "список расширений в каталоге";
    } else if (nowGptIni != loadedGptIni) {
        what = "файл GPT.INI";
    } else {
        return std::nullopt;
    }
    return "Групповую политику " + Quoted(policyName) +
           " изменил другой администратор или другая программа, "
           "пока она была открыта: изменился " +
           what +
           ". Ничего не записано. Откройте политику заново, чтобы увидеть её новые настройки, и повторите "
           "изменения.";
}

}  // namespace regtweak
