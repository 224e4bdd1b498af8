#include "app/start/batch_options.h"

#include <algorithm>
#include <string_view>

#include "platform/text/ascii_text.h"
#include "platform/text/quoted.h"

namespace regtweak {
namespace {

constexpr std::string_view kUsage =
    "Без окна: /apply:<файл .reg, Registry.pol или папка политики> или /save:<файл .reg или папка>, "
    "с /log:<файл> и параметром пользователя или политики.";

CommandLineError Refused(std::string text) {
    return {std::move(text) + "\n\n" + std::string(kUsage)};
}

}  // namespace

std::variant<BatchOptions, CommandLineError> ParseBatchOptions(std::span<const std::string> args) {
    BatchOptions options;
    std::string actionArg;
    for (const std::string& arg : args) {
        const bool option = !arg.empty() && (arg.front() == '/' || arg.front() == '-');
        const std::string_view body = option ? std::string_view(arg).substr(1) : std::string_view();
        BatchOptions::Action action = BatchOptions::Action::None;
        std::string_view value;
        if (option && StartsWithAsciiNoCase(body, "apply:")) {
            action = BatchOptions::Action::Apply;
            value = body.substr(6);
        } else if (option && StartsWithAsciiNoCase(body, "save:")) {
            action = BatchOptions::Action::Save;
            value = body.substr(5);
        } else if (option && StartsWithAsciiNoCase(body, "log:")) {
            if (body.size() == 4) return Refused("Не указан файл в параметре " + Quoted(arg));
            if (options.log) return Refused("Параметр /log указан дважды: " + Quoted(arg));
            options.log = std::string(body.substr(4));
            continue;
        } else if (option && ((StartsWithAsciiNoCase(body, "apply") && body.size() == 5) ||
                              (StartsWithAsciiNoCase(body, "save") && body.size() == 4) ||
                              (StartsWithAsciiNoCase(body, "log") && body.size() == 3))) {
            return Refused("Не указан файл в параметре " + Quoted(arg));
        } else {
            options.targetArgs.push_back(arg);
            continue;
        }
        if (value.empty()) return Refused("Не указан файл в параметре " + Quoted(arg));
        if (options.action != BatchOptions::Action::None)
            return Refused("Можно указать только одно действие, а указаны два: " + Quoted(actionArg) + " и " +
                           Quoted(arg));
        options.action = action;
        options.path = std::string(value);
        actionArg = arg;
    }
    if (options.log && options.action == BatchOptions::Action::None)
        return Refused("Параметр /log действует только вместе с /apply или /save.");
    return options;
}

}  // namespace regtweak
