#include "platform/policy/policy_messages.h"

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

}  // namespace regtweak
