#include "platform/policy/policy_commit.h"

#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

#include "platform/errors.h"
#include "platform/policy/gpt_ini_file.h"
#include "platform/policy/policy_messages.h"
#include "platform/text/quoted.h"

namespace regtweak {
namespace {

constexpr std::string_view kNoFileChanged = "\nНи один файл политики не изменён.";

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

bool Holds(const std::string& folder, const std::string& path) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '\\';
}

std::optional<std::vector<std::uint8_t>> ReadOrRefuse(PolicyFileSystem& files, const std::string& path) {
    try {
        return files.Read(path);
    } catch (const std::runtime_error& e) {
        throw EUserTargetError("Не удалось прочитать файл " + Quoted(path) + ".\n" + e.what());
    }
}

// What this run changed so far, and how it is undone.
class Undo {
public:
    explicit Undo(PolicyFileSystem& files) : files_(files) {}

    void Made(const std::string& folder) { folders_.push_back(folder); }
    void Wrote(const PlannedWrite& write) { written_.push_back(&write); }

    // Puts back, last first, every file written, then removes the folders made; answers what the message
    // adds about them.
    std::string Run() {
        std::string failures;
        for (std::size_t left = written_.size(); left > 0; --left) {
            const PlannedWrite* file = written_[left - 1];
            try {
                if (file->putBack) {
                    files_.Write(file->path, *file->putBack);
                } else {
                    files_.Remove(file->path);
                }
            } catch (const std::exception& e) {
                failures += "\n" + Quoted(file->path) + ": " + e.what();
            }
        }
        for (std::size_t left = folders_.size(); left > 0; --left) {
            const std::string& folder = folders_[left - 1];
            try {
                files_.RemoveFolder(folder);
            } catch (const std::exception& e) {
                failures += "\n" + Quoted(folder) + ": " + e.what();
            }
        }
        if (failures.empty()) {
            if (written_.empty()) return std::string(kNoFileChanged);
            return "\nУже записанные файлы возвращены к прежнему виду: ни один файл политики не изменён.";
        }
        return "\n\nНе удалось вернуть прежнее содержимое файлов:" + failures +
               "\nЭти файлы остались изменёнными, а версия политики, возможно, не повышена: изменения "
               "вступят в силу при следующем повышении версии любой программой. Закройте программу, "
               "которая держит файлы, и нажмите OK ещё раз.";
    }

private:
    PolicyFileSystem& files_;
    std::vector<std::string> folders_;
    std::vector<const PlannedWrite*> written_;
};

}  // namespace

CommitPlan PlanPolicyCommit(const PolicyCommitRequest& request) {
    CommitPlan plan;
    for (const PolicyFileChange& policy : request.policies) {
        // Every policy file is checked, also one this OK leaves alone: the merge read them together.
        plan.unchanged.push_back({policy.path, policy.loaded});
        if (policy.written) plan.writes.push_back({policy.path, *policy.written, policy.loaded});
    }
    for (const GptIniChange& ini : request.gptInis) {
        if (!ini.raise.user && !ini.raise.machine) continue;
        plan.unchanged.push_back({ini.path, ini.loaded});
        try {
            plan.writes.push_back(
                {ini.path, UpdateGptIniFile(ini.loaded.value_or(std::vector<std::uint8_t>{}), ini.raise),
                 ini.loaded});
        } catch (const GptIniError& e) {
            throw EUserTargetError(GptIniRefusal(ini.path, e));
        }
    }
    for (const FolderToMake& folder : request.folders) {
        for (const PlannedWrite& write : plan.writes) {
            if (Holds(folder.path, write.path)) {
                plan.folders.push_back(folder);
                break;
            }
        }
    }
    return plan;
}

void RunCommit(const CommitPlan& plan, PolicyFileSystem& files) {
    for (const UnchangedFile& file : plan.unchanged) {
        if (ReadOrRefuse(files, file.path) == file.bytes) continue;
        // The merge read the files when OK began; one that another program changed since then is not
        // written over with what was merged into the older bytes.
        throw EUserTargetError("Файл " + Quoted(file.path) +
                               " изменила другая программа, пока сохранялись настройки. Ни один файл "
                               "политики не изменён. Нажмите OK ещё раз: изменения будут записаны в файл в "
                               "его новом виде.");
    }
    for (const std::function<void()>& check : plan.preconditions) check();

    std::set<std::string> swept;
    for (const PlannedWrite& write : plan.writes) {
        if (swept.insert(FolderOf(write.path)).second) files.RemoveLeftovers(FolderOf(write.path));
    }
    Undo undo(files);
    for (const FolderToMake& folder : plan.folders) {
        try {
            if (files.MakeFolder(folder.path, folder.hidden)) undo.Made(folder.path);
        } catch (const std::exception& e) {
            throw EUserTargetError("Не удалось создать папку " + Quoted(folder.path) + ".\n" + e.what() +
                                   undo.Run());
        }
    }
    for (const PlannedWrite& write : plan.writes) {
        try {
            files.Write(write.path, write.bytes);
        } catch (const std::exception& e) {
            throw EUserTargetError("Не удалось записать файл " + Quoted(write.path) + ".\n" + e.what() +
                                   undo.Run());
        }
        undo.Wrote(write);
    }
    for (const CommitStep& step : plan.after) {
        try {
            step.run();
        } catch (const std::exception& e) {
            throw EUserTargetError("Не удалось записать " + step.what + ".\n" + e.what() + undo.Run());
        }
    }
}

}  // namespace regtweak
