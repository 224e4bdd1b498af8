#include "platform/policy/policy_messages.h"

#include <stdexcept>

namespace regtweak {
namespace {

constexpr std::string_view kLeftAlone = " Файл оставлен без изменений.";

}  // namespace

std::string PolicyFileRefusal(std::string_view path, const PolicyReadError& error) {
    return "Файл \"" + std::string(path) + "\" не является файлом политики: чтение остановлено на байте " +
           std::to_string(error.offset) + " (" + std::string(PolicyProblemText(error.problem)) + ")." +
           std::string(kLeftAlone);
}

std::string GptIniRefusal(std::string_view path, const GptIniError& error) {
    return "Файл \"" + std::string(path) + "\" не удаётся разобрать: строка " + std::to_string(error.line) +
           " (" + error.reason + ")." + std::string(kLeftAlone);
}

PolicyFile ReadPolicyFile(std::string_view path, std::optional<std::vector<std::uint8_t>> bytes) {
    if (!bytes) return PolicyFile::Read({});
    try {
        return PolicyFile::Read(std::move(*bytes));
    } catch (const PolicyReadError& e) {
        throw std::runtime_error(PolicyFileRefusal(path, e));
    }
}

}  // namespace regtweak
