#include "app/batch/batch_run.h"

#include <exception>
#include <string_view>
#include <variant>
#include <vector>

#include "app/batch/target_state.h"
#include "app/files/save_state.h"
#include "app/files/saved_file.h"
#include "platform/errors.h"
#include "platform/files/full_path.h"
#include "platform/text/quoted.h"
#include "settings/documented_versions.h"

namespace regtweak {
namespace {

bool IsPolicy(UserTarget::Kind kind) {
    return kind == UserTarget::Kind::PolicyAllUsers || kind == UserTarget::Kind::PolicyNonAdministrators ||
           kind == UserTarget::Kind::PolicyAdministrators || kind == UserTarget::Kind::PolicyAccount ||
           kind == UserTarget::Kind::DomainPolicy;
}

// The target as the command line names it.
std::string TargetOption(const UserTarget& target) {
    switch (target.kind) {
        case UserTarget::Kind::RunningUser:
            return "пользователь, от имени которого запущена программа";
        case UserTarget::Kind::Account:
            return "/user:" + target.account;
        case UserTarget::Kind::DefaultProfile:
            return "/defaultprofile";
        case UserTarget::Kind::PolicyAllUsers:
            return "/policy:all";
        case UserTarget::Kind::PolicyNonAdministrators:
            return "/policy:nonadmins";
        case UserTarget::Kind::PolicyAdministrators:
            return "/policy:admins";
        case UserTarget::Kind::PolicyAccount:
            return "/policy:" + target.account;
        case UserTarget::Kind::DomainPolicy:
            return "/gpo:" + target.account;
    }
    return {};
}

std::string ActionOption(StartAction action) {
    switch (action) {
        case StartAction::Apply:
            return "/apply";
        case StartAction::Restore:
            return "/restore";
        case StartAction::Save:
            return "/save";
        case StartAction::Window:
        case StartAction::Help:
            break;
    }
    return {};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class Run {
public:
    Run(const BatchSystem& system, const ParsedCommandLine& parsed) : system_(system), parsed_(parsed) {}

    void Say(const std::string& text) {
        report_.Say(text);
        if (system_.said) system_.said(text);
    }

    // Nothing escapes: a management agent reads the status, and a crash would tell it nothing.
    int Go() {
        int status = kBatchWriteFailed;
        try {
            status = GoOn();
        } catch (const std::exception& e) {
            Say(std::string("Работа прервана: ") + e.what());
            status = Close(kBatchWriteFailed);
        }
        if (logOpen_) Say("Код завершения: " + std::to_string(status) + ".");
        return status;
    }

private:
    const std::optional<std::string>& LogPath() const {
        if (const auto* error = std::get_if<CommandLineError>(&parsed_)) return error->log;
        return std::get<StartRequest>(parsed_).log;
    }

    // Said before the log is open, or instead of it: the console only.
    int RefuseWithoutLog(const std::string& text) {
        report_.ToConsole(text);
        if (system_.said) system_.said(text);
        return kBatchRefused;
    }

    // The log before anything else: a run whose owner would not learn what it did does nothing.
    int OpenLog() {
        const std::string path = FullPathName(*LogPath());
        std::string note;
        if (const std::string untrusted = Untrusted(path, note); !untrusted.empty())
            return RefuseWithoutLog(untrusted + "\nНичего не сделано.");
        if (const std::string failure = report_.OpenLog(path, system_.log); !failure.empty())
            return RefuseWithoutLog(failure + "\nНичего не сделано.");
        logOpen_ = true;
        if (!note.empty()) Say(note);
        return kBatchDone;
    }

    // As SYSTEM, a file somebody else can change is somebody else's command. Empty when the file may be
    // used; note says when its security could not be read at all.
    std::string Untrusted(const std::string& path, std::string& note) const {
        if (!system_.runsAsLocalSystem()) return {};
        const FileSecurityAnswer answer = system_.fileSecurity(path);
        if (!answer.unreadable.empty()) {
            note = "Права на \"" + path + "\" прочитать не удалось (" + answer.unreadable +
                   "): файл использован без этой проверки.";
            return {};
        }
        const std::vector<FileChanger> changers = WhoElseCanChange(answer.file, answer.folder);
        if (changers.empty()) return {};
        std::string who;
        for (const FileChanger& changer : changers)
            who += (who.empty() ? "" : "; ") + system_.accountName(changer.sid) + " (" + changer.how + ")";
        return "Файл \"" + path + "\" может изменить не только администратор: " + who +
               ". От имени SYSTEM программа такой файл не использует: держите его в папке, куда пишут только "
               "администраторы и SYSTEM.";
    }

    int GoOn() {
        if (LogPath()) {
            if (const int status = OpenLog(); status != kBatchDone) return status;
        }
        if (const auto* error = std::get_if<CommandLineError>(&parsed_)) return Refuse(error->message);
        const auto& request = std::get<StartRequest>(parsed_);
        path_ = FullPathName(request.path);
        Say(ActionOption(request.action) + " \"" + path_ + "\", цель: " + TargetOption(request.target) + ".");
        if (request.target.kind == UserTarget::Kind::RunningUser && system_.runsAsLocalSystem()) {
            return Refuse(
                "Программа запущена от имени SYSTEM без параметра пользователя или политики. "
                "Настройки SYSTEM ничьи: укажите, чьи настройки менять, параметром "
                "/user:<учётная запись>, /defaultprofile, /policy:all, /policy:nonadmins, "
                "/policy:admins или /policy:<учётная запись>.");
        }

        const TargetKind kind = IsPolicy(request.target.kind) ? TargetKind::Policy : TargetKind::Registry;
        // The file is read and judged before the target is opened, so that a file refused mounts no hive.
        StateForm fromFile;
        SavedFileLoad load;
        if (request.action != StartAction::Save) {
            if (const int status = LoadFile(kind, FileRule::WholeState, fromFile, load); status != kBatchDone)
                return status;
            for (const std::string& file : Lines(load.files)) {
                std::string note;
                if (const std::string untrusted = Untrusted(file, note); !untrusted.empty())
                    return Refuse(untrusted + "\nНичего не записано.");
                if (!note.empty()) Say(note);
            }
        }
        StartedTarget started = StartOn(request.target, system_.start, StartFor::RunWithoutWindow,
                                        [this](const std::string& failure) { Say(failure); });
        if (started.outcome == StartedTarget::Outcome::NotAdministrator)
            return Refuse("Для работы программы нужны права администратора.");
        if (started.outcome != StartedTarget::Outcome::Opened)
            return Refuse(started.refusal + "\nНичего не записано.");
        target_ = std::move(started.target);
        // What the window shows once after loading, a run says before it writes.
        if (const std::string warning = target_->Warning(); !warning.empty()) Say(warning);
        int status = kBatchDone;
        switch (request.action) {
            case StartAction::Apply:
                // A change: the file goes onto what the target holds now, and only what it states is
                // written; every other setting stays exactly as it is.
                fromFile.state = LoadTargetState(*target_);
                status = LoadFile(target_->Kind(), FileRule::StatedOnly, fromFile, load);
                if (status == kBatchDone)
                    status = Apply(fromFile.state, load, load.stated, "Настройки из файла записаны ");
                break;
            case StartAction::Restore:
                // The saved file is the whole state to go back to: every setting is stated anew.
                status = Apply(fromFile.state, load, AllSettings(), "Сохранённое состояние восстановлено ");
                break;
            default:
                status = Save(kind);
                break;
        }
        return Close(status);
    }

    // The file put into form under rule; a refusal, and a file that states none of the thirty settings,
    // end the run with nothing written.
    int LoadFile(TargetKind kind, FileRule rule, StateForm& form, SavedFileLoad& load) {
        try {
            load = LoadSavedFile(path_, kind, form, rule);
        } catch (const SavedFileRefusal& e) {
            return Refuse(std::string(e.what()) + "\nНичего не записано.");
        }
        if (load.StatesNone()) return Refuse(StatesNoneMessage(load.files, load));
        return kBatchDone;
    }

    int Refuse(const std::string& text) {
        Say(text);
        return kBatchRefused;
    }

    int Apply(const FormState& wanted, const SavedFileLoad& load, const StatedSettings& stated,
              const std::string& done) {
        FormState written;
        std::string overridden;
        try {
            TargetWritten result = WriteStateToTarget(*target_, wanted, stated);
            written = std::move(result.state);
            overridden = std::move(result.overridden);
        } catch (const std::exception& e) {
            Say(std::string(e.what()) + "\n" + WrittenSoFar(wanted));
            return kBatchWriteFailed;
        }
        if (written != wanted) {
            Say("Файл \"" + path_ + "\" записан " + Whose() +
                ", но при чтении обратно настройки не такие, как в файле.\n" + Differences(written, wanted));
            return kBatchWriteFailed;
        }
        std::string text = done + Whose() + ":\n" + load.files + PassedOverText(load);
        const WindowsVersion version = system_.windowsVersion();
        for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
            if (!stated[i] || written.marks[i] != CheckMark::Checked) continue;
            if (const std::string warning = IneffectiveSettingWarning(kCatalogue[i], version);
                !warning.empty())
                text += "\n" + warning;
        }
        if (!overridden.empty()) text += "\n" + overridden;
        Say(text);
        return kBatchDone;
    }

    int Save(TargetKind kind) {
        try {
            const FormState state = LoadTargetState(*target_);
            const std::string files = SaveState(path_, state, kind);
            Say("Настройки сохранены " + Whose() + ":\n" + files);
            return kBatchDone;
        } catch (const std::exception& e) {
            Say("Настройки не сохранены в \"" + path_ + "\": " + e.what());
            return kBatchWriteFailed;
        }
    }

    int Close(int status) {
        if (!target_) return status;
        if (const std::string failure = target_->Close(); !failure.empty()) {
            Say(failure);
            return status == kBatchDone ? kBatchWriteFailed : status;
        }
        return status;
    }

    // The group box's caption names whose settings they are: "Для пользователя "..."", a policy's name.
    std::string Whose() const { return target_ ? "(" + target_->Caption() + ")" : std::string(); }

    static std::string Differences(const FormState& now, const FormState& wanted) {
        std::string same;
        std::string other;
        for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
            std::string& list = now.marks[i] == wanted.marks[i] ? same : other;
            list += (list.empty() ? "" : ", ") + std::string(kCatalogue[i].value);
        }
        std::string text = "Как в файле: " + (same.empty() ? std::string("ни одна") : same) + ".";
        if (!other.empty()) text += "\nНе как в файле: " + other + ".";
        if (now.boxes != wanted.boxes || now.programs != wanted.programs)
            text += "\nЗначения в полях или список программ не такие, как в файле.";
        return text;
    }

    // What the target holds after a failed write, read anew from where it keeps it.
    std::string WrittenSoFar(const FormState& wanted) {
        try {
            if (std::string failure = target_->Close(); !failure.empty()) return failure;
            return "Сейчас " + Whose() + ":\n" + Differences(LoadTargetState(*target_), wanted);
        } catch (const std::exception& e) {
            return std::string("Что уже записано, прочитать не удалось: ") + e.what();
        }
    }

    const BatchSystem& system_;
    const ParsedCommandLine& parsed_;
    BatchReport report_;
    bool logOpen_ = false;
    std::string path_;  // the file applied or restored, or where the state is saved: full
    std::unique_ptr<Target> target_;
};

}  // namespace

std::optional<int> RunWithoutWindow(const ParsedCommandLine& parsed, const BatchSystem& system) {
    if (const auto* request = std::get_if<StartRequest>(&parsed)) {
        if (request->action == StartAction::Help) {
            // To the console it was started from; a click on its icon has none, and gets the dialog.
            BatchReport report;
            const std::string list = OptionList();
            if (report.HasConsole() || !system.showMessage) {
                report.ToConsole(list);
            } else {
                system.showMessage(list);
            }
            if (system.said) system.said(list);
            return kBatchDone;
        }
        if (request->action == StartAction::Window) {
            const std::optional<std::string> nobody =
                NobodyToAnswer(system.session ? system.session() : SessionFacts{});
            if (!nobody) return std::nullopt;
            BatchReport().ToConsole(*nobody);
            if (system.said) system.said(*nobody);
            return kBatchRefused;
        }
    }
    return Run(system, parsed).Go();
}

}  // namespace regtweak
