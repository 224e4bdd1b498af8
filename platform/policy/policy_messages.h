#pragma once
// The Russian messages that refuse a policy's file the program cannot read. Each names the file and
// where reading stopped, and says the file was left as it was: a file that cannot be read whole is
// never written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/policy/gpt_ini.h"
#include "platform/policy/policy_file.h"

namespace regtweak {

// "Файл "<path>" не является файлом политики: чтение остановлено на байте <offset> (<reason>). ..."
std::string PolicyFileRefusal(std::string_view path, const PolicyReadError& error);

// "Файл "<path>" не удаётся разобрать: строка <line> (<reason>). ..."
std::string GptIniRefusal(std::string_view path, const GptIniError& error);

// PolicyFile::Read for the file at path as read (nothing: there is no such file, an empty policy). A
// file that is not a policy file throws std::runtime_error with PolicyFileRefusal's message.
PolicyFile ReadPolicyFile(std::string_view path, std::optional<std::vector<std::uint8_t>> bytes);

}  // namespace regtweak
