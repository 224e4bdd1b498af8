#include "platform/policy/policy_statements.h"

#include <span>
#include <string>
#include <string_view>

#include "platform/text/ascii_text.h"

namespace regtweak {

std::vector<RegStatement> PolicyStatements(const PolicyFile& file, PredefinedRoot root) {
    constexpr std::string_view kDelete = "**del.";
    std::vector<RegStatement> statements;
    statements.reserve(file.Size());
    for (std::size_t i = 0; i < file.Size(); ++i) {
        RegStatement statement;
        statement.root = root;
        statement.key = file.Key(i);
        statement.place = {FilePlace::Unit::ByteOffset, file.Source(i).begin};
        std::string name = file.Value(i);
        if (!file.IsInstruction(i)) {
            statement.action = RegStatement::Action::SetValue;
            statement.type = file.Type(i);
            const std::span<const std::uint8_t> data = file.Data(i);
            statement.data.assign(data.begin(), data.end());
            statement.name = std::move(name);
        } else if (StartsWithAsciiNoCase(name, kDelete)) {
            statement.action = RegStatement::Action::DeleteValue;
            statement.name = name.substr(kDelete.size());
        } else if (name.size() == 10 && StartsWithAsciiNoCase(name, "**delvals.")) {
            statement.action = RegStatement::Action::DeleteAllValues;
        } else {
            statement.action = RegStatement::Action::PolicyInstruction;
            statement.name = std::move(name);
        }
        statements.push_back(std::move(statement));
    }
    return statements;
}

}  // namespace regtweak
