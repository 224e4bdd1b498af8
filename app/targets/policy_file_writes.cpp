#include "app/targets/policy_file_writes.h"

#include <windows.h>

#include <exception>

#include "platform/errors.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_contents.h"
#include "platform/policy/policy_messages.h"
#include "platform/text/quoted.h"
#include "platform/text/system_message.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

// Where the folders that may be made begin: after "C:\" on a drive, after "\\server\share\" on SYSVOL
// (a server or a share is never made).
std::size_t FirstFolderEnd(const std::string& file) {
    if (file.rfind("\\\\", 0) != 0) return file.find('\\', 3);
    const std::size_t server = file.find('\\', 2);
    const std::size_t share = server == std::string::npos ? server : file.find('\\', server + 1);
    return share == std::string::npos ? share : file.find('\\', share + 1);
}

// Every folder from the policies' root down, as the Group Policy editor makes them when they are missing.
void MakeFoldersFor(const std::string& file) {
    for (std::size_t slash = FirstFolderEnd(file); slash != std::string::npos;
         slash = file.find('\\', slash + 1)) {
        const std::wstring folder = Widen(file.substr(0, slash));
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            ThrowSystemError(GetLastError());
        }
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadFileOrRefuse(const std::string& path) {
    try {
        return ReadFileIfPresent(path);
    } catch (const std::runtime_error& e) {
        throw EUserTargetError("Не удалось прочитать файл " + Quoted(path) + ".\n" + e.what());
    }
}

PolicyFile ReadPolicyFileAt(const std::string& path) {
    try {
        return ReadPolicyFile(path, ReadFileOrRefuse(path));
    } catch (const std::runtime_error& e) {
        throw EUserTargetError(e.what());
    }
}

std::string PutBack(const std::vector<ReplacedFile>& replaced) {
    if (replaced.empty()) return "\nНи один файл политики не изменён.";
    std::string failures;
    for (std::size_t left = replaced.size(); left > 0; --left) {
        const ReplacedFile& file = replaced[left - 1];
        try {
            if (file.before) {
                WriteFileAtomically(file.path, *file.before);
            } else {
                DeleteFileIfPresent(file.path);
            }
        } catch (const std::exception& e) {
            failures += "\n" + Quoted(file.path) + ": " + e.what();
        }
    }
    if (failures.empty())
        return "\nУже записанные файлы возвращены к прежнему виду: ни один файл политики не изменён.";
    return "\n\nНе удалось вернуть прежнее содержимое файлов:" + failures +
           "\nЭти файлы остались изменёнными, а версия политики, возможно, не повышена: изменения вступят "
           "в силу при следующем повышении версии любой программой. Закройте программу, которая держит "
           "файлы, и нажмите OK ещё раз.";
}

std::vector<ReplacedFile> WritePolicyFiles(const PolicyFileWrites& writes) {
    std::vector<ReplacedFile> replaced;
    for (const auto& [path, bytes] : writes) {
        std::optional<std::vector<std::uint8_t>> before;
        try {
            // Read again now: the folder is this copy's while it writes, so these are the bytes replaced.
            before = ReadFileIfPresent(path);
            MakeFoldersFor(path);
            WriteFileAtomically(path, bytes);
        } catch (const std::exception& e) {
            throw EUserTargetError("Не удалось записать файл " + Quoted(path) + ".\n" + e.what() +
                                   PutBack(replaced));
        }
        replaced.push_back({path, std::move(before)});
    }
    return replaced;
}

}  // namespace regtweak
