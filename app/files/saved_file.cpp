#include "app/files/saved_file.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/files/file_contents.h"
#include "platform/files/folders.h"
#include "platform/files/full_path.h"
#include "platform/files/paths.h"
#include "platform/policy/policy_file.h"
#include "platform/policy/policy_folder.h"
#include "platform/regfile/reg_file_reader.h"
#include "platform/text/ascii_text.h"
#include "platform/text/win32_text.h"

namespace regtweak {
namespace {

std::string Refusal(const std::string& path, std::string_view why) {
    return "Файл \"" + path + "\" не загружен: " + std::string(why) + ".";
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = ReadFileIfPresent(path, kLargestSavedFile);
    } catch (const std::runtime_error& e) {
        throw SavedFileRefusal(Refusal(path, e.what()));
    }
    if (!bytes) throw SavedFileRefusal(Refusal(path, "такого файла нет"));
    return std::move(*bytes);
}

// REGEDIT4 files are in the code page of the system that wrote them; this system's is the best guess.
std::string AnsiToUtf8(std::string_view ansi) {
    if (ansi.empty()) return {};
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), wide.data(), length);
    return Narrow(wide);
}

struct PolicyHalf {
    std::string path;
    PredefinedRoot root;
};

PolicyFile ReadPolicyHalf(const PolicyHalf& half) {
    try {
        return PolicyFile::Read(ReadWhole(half.path));
    } catch (const PolicyReadError& e) {
        throw SavedFileRefusal(Refusal(half.path, "байт " + std::to_string(e.offset) + ": " +
                                                      std::string(PolicyProblemText(e.problem))));
    }
}

// The Registry.pol files a path stands for: a folder's two, or a file with its other half beside it.
std::vector<PolicyHalf> PolicyHalves(const std::string& path, bool folder) {
    if (folder) {
        std::vector<PolicyHalf> halves;
        for (const PolicyHalf& half : {PolicyHalf{UserRegistryPol(path), PredefinedRoot::CurrentUser},
                                       PolicyHalf{MachineRegistryPol(path), PredefinedRoot::LocalMachine}}) {
            if (GetFileAttributesW(Win32FilePath(half.path).c_str()) != INVALID_FILE_ATTRIBUTES)
                halves.push_back(half);
        }
        if (halves.empty())
            throw SavedFileRefusal(
                "Папка \"" + path +
                "\" не загружена: в ней нет ни User\\Registry.pol, ни Machine\\Registry.pol.");
        return halves;
    }
    const std::string parent = ParentOf(path);
    const std::string parentName = LastNameOf(parent);
    const bool machine = EqualAsciiNoCase(parentName, "Machine");
    const bool user = EqualAsciiNoCase(parentName, "User");
    std::vector<PolicyHalf> halves{
        {path, machine ? PredefinedRoot::LocalMachine : PredefinedRoot::CurrentUser}};
    if (machine || user) {
        const std::string other =
            JoinedPath(JoinedPath(ParentOf(parent), machine ? "User" : "Machine"), LastNameOf(path));
        if (GetFileAttributesW(Win32FilePath(other).c_str()) != INVALID_FILE_ATTRIBUTES)
            halves.push_back({other, machine ? PredefinedRoot::CurrentUser : PredefinedRoot::LocalMachine});
    }
    return halves;
}

}  // namespace

SavedFileLoad LoadSavedFile(const std::string& path, TargetKind kind, FormPort& form, FileRule rule) {
    const bool folder = IsFolder(path);
    const bool policy = folder || EndsWithAsciiNoCase(path, ".pol");
    std::vector<PolicyHalf> halves;
    PolicyFile user = PolicyFile::Read({});
    PolicyFile machine = PolicyFile::Read({});
    std::vector<RegStatement> statements;
    if (policy) {
        halves = PolicyHalves(path, folder);
        for (const PolicyHalf& half : halves)
            (half.root == PredefinedRoot::CurrentUser ? user : machine) = ReadPolicyHalf(half);
    } else {
        try {
            statements = ReadRegFile(ReadWhole(path), &AnsiToUtf8);
        } catch (const RegFileError& e) {
            throw SavedFileRefusal(Refusal(path, "строка " + std::to_string(e.line) + ": " + e.reason));
        }
    }
    try {
        SavedFileLoad load{policy ? PutPolicyIntoForm(std::move(user), std::move(machine), kind, rule, form)
                                  : PutFileIntoForm(statements, kind, rule, form),
                           {}};
        std::vector<std::string> files;
        files.reserve(halves.size());
        for (const PolicyHalf& half : halves) files.push_back(half.path);
        load.files = halves.empty() ? path : PathLines(files);
        return load;
    } catch (const FileStatementError& e) {
        // In a policy folder, the setting's root tells which of the two files said it.
        std::string named = path;
        for (const PolicyHalf& half : halves)
            if (half.root == KeyPathOf(e.setting->key).root) named = half.path;
        throw SavedFileRefusal(FileStatementMessage(named, e));
    }
}

}  // namespace regtweak
