#include "app/targets/policy_file_reads.h"

#include <stdexcept>
#include <utility>

#include "platform/errors.h"
#include "platform/files/file_contents.h"
#include "platform/policy/policy_messages.h"
#include "platform/text/quoted.h"

namespace regtweak {

std::optional<std::vector<std::uint8_t>> ReadPolicyBytes(const std::string& path) {
    try {
        return ReadFileIfPresent(path);
    } catch (const std::runtime_error& e) {
        throw EUserTargetError("Не удалось прочитать файл " + Quoted(path) + ".\n" + e.what());
    }
}

PolicyFile PolicyFileOf(const std::string& path, std::optional<std::vector<std::uint8_t>> bytes) {
    try {
        return ReadPolicyFile(path, std::move(bytes));
    } catch (const std::runtime_error& e) {
        throw EUserTargetError(e.what());
    }
}

}  // namespace regtweak
