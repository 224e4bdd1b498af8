#include "settings/file_into_form.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/registry/memory_store.h"
#include "platform/text/ascii_text.h"
#include "platform/text/utf.h"
#include "settings/check_mark.h"
#include "settings/load_settings.h"

namespace regtweak {
namespace {

// The catalogue's paths start with a backslash; a file's do not.
std::string_view KeyOf(KeyId id) {
    return KeyPathOf(id).path.substr(1);
}

bool SameKey(const RegStatement& statement, KeyId id) {
    return statement.root == KeyPathOf(id).root && EqualAsciiNoCase(statement.key, KeyOf(id));
}

// Whether deleting the statement's key takes the key id with it.
bool KeyDeletionReaches(const RegStatement& statement, KeyId id) {
    if (statement.root != KeyPathOf(id).root) return false;
    const std::string_view key = KeyOf(id);
    if (statement.action == RegStatement::Action::DeleteAllValues)
        return EqualAsciiNoCase(statement.key, key);
    if (statement.key.empty()) return true;
    return EqualAsciiNoCase(statement.key, key) ||
           (key.size() > statement.key.size() && key[statement.key.size()] == '\\' &&
            EqualAsciiNoCase(statement.key, key.substr(0, statement.key.size())));
}

struct SettingStatement {
    enum class Said { Nothing, Set, Deleted };
    Said said = Said::Nothing;
    const RegStatement* set = nullptr;
};

struct Statements {
    std::array<SettingStatement, kCatalogue.size()> settings{};
    std::vector<const RegStatement*> programs;  // the allowed-programs key's values, in the key's order
    std::size_t passedOver = 0;
};

std::optional<std::size_t> SettingAt(const RegStatement& statement) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (SameKey(statement, kCatalogue[i].key) && EqualAsciiNoCase(statement.name, kCatalogue[i].value))
            return i;
    return std::nullopt;
}

void ForgetProgram(Statements& out, std::string_view name) {
    std::erase_if(out.programs,
                  [name](const RegStatement* entry) { return EqualAsciiNoCase(entry->name, name); });
}

// A policy's other instructions set or delete values in ways OK never writes: about the program's own
// values they refuse the file, about anyone else's they are passed over.
void RefuseOwnedInstruction(const RegStatement& statement) {
    constexpr std::string_view kSoft = "**soft.";
    for (const Setting& s : kCatalogue) {
        const bool ownKey =
            SameKey(statement, s.key) || (s.kind == Kind::ProgramList && SameKey(statement, kProgramListKey));
        if (!ownKey) continue;
        const bool soft = StartsWithAsciiNoCase(statement.name, kSoft);
        if ((soft && EqualAsciiNoCase(statement.name.substr(kSoft.size()), s.value)) ||
            (!soft && (StartsWithAsciiNoCase(statement.name, "**deletevalues") ||
                       StartsWithAsciiNoCase(statement.name, "**deletekeys"))))
            throw FileStatementError(
                s, statement.place, "инструкция \"" + statement.name + "\", которую программа не записывает");
    }
}

// What the registry would hold after the statements, for the program's values alone.
Statements Sort(std::span<const RegStatement> statements) {
    Statements out;
    for (const RegStatement& statement : statements) {
        switch (statement.action) {
            case RegStatement::Action::DeleteKey:
            case RegStatement::Action::DeleteAllValues: {
                bool reached = false;
                for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
                    if (!KeyDeletionReaches(statement, kCatalogue[i].key)) continue;
                    out.settings[i] = {SettingStatement::Said::Deleted, nullptr};
                    reached = true;
                }
                if (KeyDeletionReaches(statement, kProgramListKey)) {
                    out.programs.clear();
                    reached = true;
                }
                if (!reached) ++out.passedOver;
                break;
            }
            case RegStatement::Action::PolicyInstruction:
                RefuseOwnedInstruction(statement);
                ++out.passedOver;
                break;
            case RegStatement::Action::SetValue:
            case RegStatement::Action::DeleteValue: {
                const bool set = statement.action == RegStatement::Action::SetValue;
                if (const auto at = SettingAt(statement)) {
                    out.settings[*at] = {set ? SettingStatement::Said::Set : SettingStatement::Said::Deleted,
                                         set ? &statement : nullptr};
                } else if (SameKey(statement, kProgramListKey)) {
                    // A value set again keeps its place in the key, as the registry keeps it.
                    const auto same = std::ranges::find_if(out.programs, [&](const RegStatement* entry) {
                        return EqualAsciiNoCase(entry->name, statement.name);
                    });
                    if (!set) {
                        ForgetProgram(out, statement.name);
                    } else if (same != out.programs.end()) {
                        *same = &statement;
                    } else {
                        out.programs.push_back(&statement);
                    }
                } else {
                    ++out.passedOver;
                }
                break;
            }
        }
    }
    return out;
}

std::optional<std::uint32_t> DwordOf(const RegStatement& statement) {
    if (statement.type != kRegDword || statement.data.size() != 4) return std::nullopt;
    return static_cast<std::uint32_t>(statement.data[0]) |
           (static_cast<std::uint32_t>(statement.data[1]) << 8) |
           (static_cast<std::uint32_t>(statement.data[2]) << 16) |
           (static_cast<std::uint32_t>(statement.data[3]) << 24);
}

// REG_SZ as OK stores it: one terminator, at the end.
std::optional<std::string> TextOf(const RegStatement& statement) {
    const auto& data = statement.data;
    if (statement.type != kRegSz || data.size() < 2 || data.size() % 2 != 0) return std::nullopt;
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return std::nullopt;
    for (std::size_t i = 0; i + 2 < data.size(); i += 2)
        if (data[i] == 0 && data[i + 1] == 0) return std::nullopt;
    return RegistryBytesToUtf8(data);
}

bool IsDigits(std::string_view text) {
    return std::ranges::all_of(text, [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Refuses a value OK would never store for the setting.
void Check(const Setting& s, const RegStatement& set) {
    auto refuse = [&](std::string reason) { throw FileStatementError(s, set.place, std::move(reason)); };
    switch (s.kind) {
        case Kind::Flag:
        case Kind::ProgramList:
            if (DwordOf(set) != 1u) refuse("программа записывает здесь только dword:00000001");
            break;
        case Kind::DriveMask: {
            const auto mask = DwordOf(set);
            if (!mask) refuse("программа записывает здесь только dword");
            // Bits 26 to 31 name no drive: the box shows a mask of all of them or none of them.
            const std::uint32_t high = *mask >> 26;
            if (high != 0 && high != 0x3F) refuse("в маске дисков биты старше Z");
            break;
        }
        case Kind::TextValue: {
            const auto text = TextOf(set);
            if (!text) refuse("программа записывает здесь только строку (REG_SZ)");
            if (!IsDigits(*text)) refuse("значение \"" + *text + "\" не число");
            break;
        }
        case Kind::TextFlag:
            if (TextOf(set) != std::string(kTextFlagOn))
                refuse("программа записывает здесь только строку \"" + std::string(kTextFlagOn) + "\"");
            break;
    }
}

std::string RootName(PredefinedRoot root) {
    return root == PredefinedRoot::LocalMachine ? "HKLM\\" : "HKCU\\";
}

}  // namespace

FileStatementError::FileStatementError(const Setting& setting, FilePlace place, std::string reason)
    : std::runtime_error(reason), setting(&setting), place(place), reason(std::move(reason)) {}

std::string PlaceText(const FilePlace& place) {
    return (place.unit == FilePlace::Unit::Line ? "строка " : "байт ") + std::to_string(place.number);
}

std::string FileStatementMessage(std::string_view path, const FileStatementError& error) {
    return "Файл \"" + std::string(path) + "\" не загружен: " + PlaceText(error.place) + ", настройка \"" +
           std::string(error.setting->caption) + "\" (" + std::string(error.setting->value) +
           "): " + error.reason + ".";
}

FileIntoForm PutFileIntoForm(std::span<const RegStatement> statements, TargetKind kind, FormPort& form) {
    const Statements sorted = Sort(statements);
    MemoryStore store;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        const SettingStatement& said = sorted.settings[i];
        if (said.said != SettingStatement::Said::Set) continue;
        Check(s, *said.set);
        store.PutValue(RootName(KeyPathOf(s.key).root) + std::string(KeyOf(s.key)), s.value, said.set->type,
                       said.set->data);
        if (s.kind != Kind::ProgramList) continue;
        for (const RegStatement* entry : sorted.programs) {
            if (!TextOf(*entry))
                throw FileStatementError(s, entry->place, "элемент списка программ не строка (REG_SZ)");
            store.PutValue("HKCU\\" + std::string(KeyOf(kProgramListKey)), entry->name, entry->type,
                           entry->data);
        }
    }
    std::string driveLetters;
    LoadSettings(form, store, {}, driveLetters);
    if (kind == TargetKind::Policy) {
        for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
            const Setting& s = kCatalogue[i];
            const SettingStatement::Said said = sorted.settings[i].said;
            if (said == SettingStatement::Said::Set) continue;
            const bool disabled = said == SettingStatement::Said::Deleted && CanBeDisabled(s);
            form.SetMark(s.list, s.index, disabled ? CheckMark::Cleared : CheckMark::Mixed);
        }
    }
    return {sorted.passedOver};
}

}  // namespace regtweak
