#pragma once
// The options that make the program work without a window, for the tools that run commands on many
// machines: `/apply:<file>` puts a saved file into the target and writes it as OK does, `/save:<path>`
// writes the target's state as it loads, `/log:<file>` appends the messages to a file. Case-insensitive,
// also with '-'. The other arguments name the target, as for the window.

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/start/user_target.h"

namespace regtweak {

struct BatchOptions {
    enum class Action { None, Apply, Save };
    Action action = Action::None;
    std::string path;  // the file applied, or where the state is saved
    std::optional<std::string> log;
    std::vector<std::string> targetArgs;  // the rest, for ParseCommandLine

    bool operator==(const BatchOptions&) const = default;
};

// Refuses a second action, an empty path and /log without an action.
std::variant<BatchOptions, CommandLineError> ParseBatchOptions(std::span<const std::string> args);

}  // namespace regtweak
