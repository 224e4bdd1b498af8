#include "app/batch/batch_run.h"

#include <exception>
#include <string_view>
#include <variant>

#include "app/batch/batch_report.h"
#include "app/batch/target_state.h"
#include "app/files/save_state.h"
#include "app/files/saved_file.h"
#include "app/start/batch_options.h"
#include "platform/errors.h"

namespace regtweak {
namespace {

bool IsPolicy(UserTarget::Kind kind) {
    return kind == UserTarget::Kind::PolicyAllUsers || kind == UserTarget::Kind::PolicyNonAdministrators ||
           kind == UserTarget::Kind::PolicyAdministrators || kind == UserTarget::Kind::PolicyAccount;
}

class Run {
public:
    Run(const BatchSystem& system, const BatchOptions& options)
        : system_(system), options_(options), report_(options.log) {}

    void Say(const std::string& text) {
        report_.Say(text);
        if (system_.said) system_.said(text);
    }

    // Nothing escapes: a management agent reads the status, and a crash would tell it nothing.
    int Go() {
        try {
            return GoOn();
        } catch (const std::exception& e) {
            Say(std::string("Работа прервана: ") + e.what());
            return Close(kBatchWriteFailed);
        }
    }

private:
    int GoOn() {
        const auto parsed = ParseCommandLine(options_.targetArgs);
        if (const auto* error = std::get_if<CommandLineError>(&parsed)) return Refuse(error->message);
        const auto& wanted = std::get<UserTarget>(parsed);
        if (wanted.kind == UserTarget::Kind::RunningUser && system_.runsAsLocalSystem()) {
            return Refuse(
                "Программа запущена от имени SYSTEM без параметра пользователя или политики. "
                "Настройки SYSTEM ничьи: укажите, чьи настройки менять, параметром "
                "/user:<учётная запись>, /defaultprofile, /policy:all, /policy:nonadmins, "
                "/policy:admins или /policy:<учётная запись>.");
        }
        if (!system_.isUserAdmin()) return Refuse("Для работы программы нужны права администратора.");
        for (const std::string& failure : system_.unloadAbandoned()) Say(failure);

        const TargetKind kind = IsPolicy(wanted.kind) ? TargetKind::Policy : TargetKind::Registry;
        StateForm fromFile;
        SavedFileLoad load;
        if (options_.action == BatchOptions::Action::Apply) {
            try {
                load = LoadSavedFile(options_.path, kind, fromFile);
            } catch (const SavedFileRefusal& e) {
                return Refuse(std::string(e.what()) + "\nНичего не записано.");
            }
        }
        try {
            target_ = system_.openTarget(wanted);
            target_->Open();
        } catch (const std::exception& e) {
            target_.reset();
            return Refuse(std::string(e.what()) + "\nНичего не записано.");
        }
        const int status =
            options_.action == BatchOptions::Action::Apply ? Apply(fromFile.state, load) : Save(kind);
        return Close(status);
    }

    int Refuse(const std::string& text) {
        Say(text);
        return kBatchRefused;
    }

    int Apply(const FormState& wanted, const SavedFileLoad& load) {
        FormState written;
        try {
            written = WriteStateToTarget(*target_, wanted, AllSettings());
        } catch (const std::exception& e) {
            Say(std::string(e.what()) + "\n" + WrittenSoFar(wanted));
            return kBatchWriteFailed;
        }
        if (written != wanted) {
            Say("Файл \"" + options_.path + "\" записан " + Whose() +
                ", но при чтении обратно настройки не такие, как в файле.\n" + Differences(written, wanted));
            return kBatchWriteFailed;
        }
        std::string text = "Настройки из файла записаны " + Whose() + ":\n" + load.files;
        if (load.passedOver > 0)
            text += "\nЗначения других программ в файле пропущены: " + std::to_string(load.passedOver) + ".";
        Say(text);
        return kBatchDone;
    }

    int Save(TargetKind kind) {
        try {
            const FormState state = LoadTargetState(*target_);
            const std::string files = SaveState(options_.path, state, kind);
            Say("Настройки сохранены " + Whose() + ":\n" + files);
            return kBatchDone;
        } catch (const std::exception& e) {
            Say("Настройки не сохранены в \"" + options_.path + "\": " + e.what());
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
    const BatchOptions& options_;
    BatchReport report_;
    std::unique_ptr<Target> target_;
};

}  // namespace

std::optional<int> RunWithoutWindow(std::span<const std::string> args, const BatchSystem& system) {
    const auto parsed = ParseBatchOptions(args);
    if (const auto* error = std::get_if<CommandLineError>(&parsed)) {
        // Only options of a run without a window are refused here; the window's own are left to it.
        BatchReport(std::nullopt).Say(error->message);
        if (system.said) system.said(error->message);
        return kBatchRefused;
    }
    const auto& options = std::get<BatchOptions>(parsed);
    if (options.action == BatchOptions::Action::None) return std::nullopt;
    return Run(system, options).Go();
}

}  // namespace regtweak
