#include "settings/file_into_form.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/policy/policy_statements.h"
#include "platform/policy/policy_store.h"
#include "platform/registry/memory_store.h"
#include "platform/text/ascii_text.h"
#include "platform/text/utf.h"
#include "settings/check_mark.h"
#include "settings/form_state.h"
#include "settings/load_settings.h"
#include "settings/policy_values.h"
#include "settings/read_settings.h"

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

std::string Folded(std::string_view name) {
    std::string folded(name);
    for (char& ch : folded) ch = LowerAscii(ch);
    return folded;
}

// The allowed-programs key's values as the statements leave them, in the key's order, found by name
// through an index so that a list of many thousands costs no more per entry than a short one. A deleted
// entry leaves a hole that Entries() closes.
class ProgramStatements {
public:
    bool Stated() const { return stated_; }

    void Clear() {
        stated_ = true;
        entries_.clear();
        at_.clear();
    }
    // A value set again keeps its place in the key, as the registry keeps it.
    void Set(const RegStatement& statement) {
        stated_ = true;
        const auto [it, added] = at_.try_emplace(Folded(statement.name), entries_.size());
        if (added) {
            entries_.push_back(&statement);
        } else {
            entries_[it->second] = &statement;
        }
    }
    void Delete(const RegStatement& statement) {
        stated_ = true;
        const auto it = at_.find(Folded(statement.name));
        if (it == at_.end()) return;
        entries_[it->second] = nullptr;
        at_.erase(it);
    }
    std::vector<const RegStatement*> Entries() const {
        std::vector<const RegStatement*> out;
        out.reserve(at_.size());
        for (const RegStatement* entry : entries_)
            if (entry != nullptr) out.push_back(entry);
        return out;
    }

private:
    bool stated_ = false;
    std::vector<const RegStatement*> entries_;
    std::unordered_map<std::string, std::size_t> at_;
};

struct Statements {
    std::array<SettingStatement, kCatalogue.size()> settings{};
    ProgramStatements programs;
    std::size_t programStatements = 0;  // passed over when the list stays off
    std::size_t passedOver = 0;
    std::vector<MisplacedStatement> misplaced;
};

std::optional<std::size_t> SettingAt(const RegStatement& statement) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i)
        if (SameKey(statement, kCatalogue[i].key) && EqualAsciiNoCase(statement.name, kCatalogue[i].value))
            return i;
    return std::nullopt;
}

// A setting's key and value, or an entry of the list's key, below the other of the two roots.
const Setting* MisplacedSettingOf(const RegStatement& statement) {
    auto samePathOtherRoot = [&](KeyId id) {
        return statement.root != KeyPathOf(id).root && EqualAsciiNoCase(statement.key, KeyOf(id));
    };
    for (const Setting& s : kCatalogue) {
        if (samePathOtherRoot(s.key) && EqualAsciiNoCase(statement.name, s.value)) return &s;
        if (s.kind == Kind::ProgramList && samePathOtherRoot(kProgramListKey)) return &s;
    }
    return nullptr;
}

std::optional<std::uint32_t> DwordOf(const RegStatement& statement) {
    if (statement.type != kRegDword || statement.data.size() != 4) return std::nullopt;
    return static_cast<std::uint32_t>(statement.data[0]) |
           (static_cast<std::uint32_t>(statement.data[1]) << 8) |
           (static_cast<std::uint32_t>(statement.data[2]) << 16) |
           (static_cast<std::uint32_t>(statement.data[3]) << 24);
}

// A flag, or the program list's switch, at dword:0 is off: loading reads it so.
bool IsOffSwitch(const Setting& s, const RegStatement& statement) {
    return (s.kind == Kind::Flag || s.kind == Kind::ProgramList) && DwordOf(statement) == 0u;
}

constexpr std::string_view kSoft = "**soft.";

// The setting whose value a "**soft." entry names in the setting's own key; null for any other statement.
const Setting* SoftSettingOf(const RegStatement& statement) {
    if (!StartsWithAsciiNoCase(statement.name, kSoft)) return nullptr;
    const std::string_view named = std::string_view(statement.name).substr(kSoft.size());
    const auto it = std::ranges::find_if(kCatalogue, [&](const Setting& s) {
        return SameKey(statement, s.key) && EqualAsciiNoCase(named, s.value);
    });
    return it == kCatalogue.end() ? nullptr : &*it;
}

// A policy's other instructions set or delete values in ways OK never writes: about the program's own
// values they refuse the file, about anyone else's they are passed over.
void RefuseOwnedInstruction(const RegStatement& statement) {
    const auto refuse = [&](const Setting& s) {
        throw FileStatementError(s, statement.place,
                                 "инструкция \"" + statement.name + "\", которую программа не записывает");
    };
    if (const Setting* soft = SoftSettingOf(statement)) refuse(*soft);
    if (StartsWithAsciiNoCase(statement.name, kSoft)) return;
    if (!StartsWithAsciiNoCase(statement.name, "**deletevalues") &&
        !StartsWithAsciiNoCase(statement.name, "**deletekeys"))
        return;
    for (const Setting& s : kCatalogue) {
        if (SameKey(statement, s.key) || (s.kind == Kind::ProgramList && SameKey(statement, kProgramListKey)))
            refuse(s);
    }
}

void SortValue(const RegStatement& statement, Statements& out) {
    const bool set = statement.action == RegStatement::Action::SetValue;
    if (const auto at = SettingAt(statement)) {
        const bool off = !set || IsOffSwitch(kCatalogue[*at], statement);
        out.settings[*at] = {off ? SettingStatement::Said::Deleted : SettingStatement::Said::Set,
                             off ? nullptr : &statement};
    } else if (SameKey(statement, kProgramListKey)) {
        ++out.programStatements;
        if (set) {
            out.programs.Set(statement);
        } else {
            out.programs.Delete(statement);
        }
    } else if (const Setting* misplaced = MisplacedSettingOf(statement)) {
        out.misplaced.push_back({misplaced, statement.place});
    } else {
        ++out.passedOver;
    }
}

// How the statements' policy instructions are taken: a .reg file's statements cannot say what a policy's
// instruction does to the program's own values and refuse it; a policy's are read by the policy store
// and only counted here.
enum class Instructions { Refused, Counted };

// What the registry would hold after the statements, for the program's values alone.
Statements Sort(std::span<const RegStatement> statements, Instructions instructions = Instructions::Refused) {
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
                    out.programs.Clear();
                    ++out.programStatements;
                    reached = true;
                }
                if (!reached) ++out.passedOver;
                break;
            }
            case RegStatement::Action::PolicyInstruction:
                if (instructions == Instructions::Refused) {
                    RefuseOwnedInstruction(statement);
                } else if (SoftSettingOf(statement) != nullptr) {
                    break;  // the setting's own statement, read by the policy store
                }
                ++out.passedOver;
                break;
            case RegStatement::Action::OtherRoot:
                ++out.passedOver;
                break;
            case RegStatement::Action::SetValue:
            case RegStatement::Action::DeleteValue:
                SortValue(statement, out);
                break;
        }
    }
    return out;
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

bool HasTextBox(const Setting& s) {
    return s.box != Box::None && s.box != Box::Programs;
}

// The place in the catalogue of the switch the program list goes with.
constexpr std::size_t kListSetting = static_cast<std::size_t>(
    std::ranges::find(kCatalogue, Kind::ProgramList, &Setting::kind) - kCatalogue.begin());

// The memory registry the file's values for the settings make, each value checked before any of it is
// put into a form.
void FillStore(const Statements& sorted, MemoryStore& store) {
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        const SettingStatement& said = sorted.settings[i];
        if (said.said != SettingStatement::Said::Set) continue;
        Check(s, *said.set);
        store.PutValue(RootName(KeyPathOf(s.key).root) + std::string(KeyOf(s.key)), s.value, said.set->type,
                       said.set->data);
    }
}

std::vector<std::string> ProgramsOf(const ProgramStatements& programs) {
    std::vector<std::string> paths;
    for (const RegStatement* entry : programs.Entries()) {
        std::optional<std::string> path = TextOf(*entry);
        if (!path)
            throw FileStatementError(kCatalogue[kListSetting], entry->place,
                                     "элемент списка программ не строка (REG_SZ)");
        paths.push_back(std::move(*path));
    }
    return paths;
}

// The form a whole state is put onto: every mark off on a registry and "Не задано" on a policy, the boxes
// and the list empty.
void StartWholeState(TargetKind kind, FormPort& form) {
    ClearForm(form);
    if (kind != TargetKind::Policy) return;
    for (const Setting& s : kCatalogue) form.SetMark(s.list, s.index, CheckMark::Mixed);
}

// The value the client sets for a setting, refused where the window could not show it as the client
// leaves it: a flag at anything but 0 or 1, a drive mask with bits past Z, a delay that is not a number,
// the animation's text in another type. The animation's text is any text: all but "0" keeps it on.
void CheckClientValue(const Setting& s, const ClientAction& action, FilePlace place) {
    RegStatement set{
        RegStatement::Action::SetValue, KeyPathOf(s.key).root, {}, {}, action.type, action.data, place};
    if (IsOffSwitch(s, set)) return;
    if (s.kind == Kind::TextFlag) {
        if (!TextOf(set))
            throw FileStatementError(s, place, "программа записывает здесь только строку (REG_SZ)");
        return;
    }
    Check(s, set);
}

FilePlace PlaceOf(const PolicyFile& file, std::size_t entry) {
    return {FilePlace::Unit::ByteOffset, file.Source(entry).begin};
}

// Every program the policy's list key is left holding must be text, as OK stores it.
void CheckProgramEntries(const PolicyStore& store) {
    const PredefinedRoot root = KeyPathOf(kProgramListKey).root;
    const PolicyFile& file = store.File(root);
    for (const std::size_t entry : store.EntriesOn(root, KeyOf(kProgramListKey), {})) {
        if (file.IsInstruction(entry)) continue;
        const ClientAction action = store.ActionOn(root, KeyOf(kProgramListKey), file.Value(entry));
        if (action.kind != ClientAction::Kind::Set) continue;
        const RegStatement set{RegStatement::Action::SetValue, root, {}, {}, action.type, action.data, {}};
        if (!TextOf(set))
            throw FileStatementError(kCatalogue[kListSetting], PlaceOf(file, action.entry),
                                     "элемент списка программ не строка (REG_SZ)");
    }
}

// What the policy store reads for each setting, and which settings the files state.
struct PolicyRead {
    StateForm form;      // as the policy's own window shows it after loading
    StateForm programs;  // the list key's programs, read whatever the switch
    StatedSettings said{};
    bool listSaid = false;
};

void ReadPolicy(PolicyStore& store, PolicyRead& read) {
    std::string driveLetters;
    ReadSettings(read.form, store, &store, driveLetters);
    LoadProgramList(read.programs, store);
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        const PredefinedRoot root = KeyPathOf(s.key).root;
        read.said[i] = store.StatedInFile(root, KeyOf(s.key), s.value);
        const ClientAction action = store.ActionOn(root, KeyOf(s.key), s.value);
        if (action.kind == ClientAction::Kind::Set)
            CheckClientValue(s, action, PlaceOf(store.File(root), action.entry));
    }
    read.listSaid = store.StatedInFile(KeyPathOf(kProgramListKey).root, KeyOf(kProgramListKey), {});
    CheckProgramEntries(store);
}

}  // namespace

FileStatementError::FileStatementError(const Setting& setting, FilePlace place, std::string reason)
    : std::runtime_error(reason), setting(&setting), place(place), reason(std::move(reason)) {}

bool FileIntoForm::StatesNone() const {
    return std::ranges::none_of(stated, [](bool s) { return s; });
}

std::string PlaceText(const FilePlace& place) {
    return (place.unit == FilePlace::Unit::Line ? "строка " : "байт ") + std::to_string(place.number);
}

std::string FileStatementMessage(std::string_view path, const FileStatementError& error) {
    return "Файл \"" + std::string(path) + "\" не загружен: " + PlaceText(error.place) + ", настройка \"" +
           std::string(error.setting->caption) + "\" (" + std::string(error.setting->value) +
           "): " + error.reason + ".";
}

std::string MisplacedText(const MisplacedStatement& misplaced) {
    const bool forUser = KeyPathOf(misplaced.setting->key).root == PredefinedRoot::CurrentUser;
    std::string text = "\"";
    text += misplaced.setting->value;
    text += forUser ? "\" задаётся для пользователя, " : "\" задаётся для компьютера, ";
    text += misplaced.place.unit == FilePlace::Unit::Line ? "строка " : "запись с байта ";
    text += std::to_string(misplaced.place.number) + " пропущена";
    return text;
}

std::string PassedOverText(const FileIntoForm& done) {
    std::string text;
    if (done.passedOver > 0)
        text += "\nЗначения других программ в файле пропущены: " + std::to_string(done.passedOver) + ".";
    // A long list exported from the machine's key would fill a message box line by line.
    constexpr std::size_t kNamed = 10;
    for (std::size_t i = 0; i < done.misplaced.size() && i < kNamed; ++i) {
        text += '\n';
        text += MisplacedText(done.misplaced[i]);
        text += '.';
    }
    if (done.misplaced.size() > kNamed)
        text += "\nЕщё таких значений пропущено: " + std::to_string(done.misplaced.size() - kNamed) + ".";
    return text;
}

std::string StatesNoneMessage(std::string_view files, const FileIntoForm& done) {
    return "В файле ничего не сказано ни об одной из настроек программы, ничего не изменено:\n" +
           std::string(files) + PassedOverText(done);
}

FileIntoForm PutFileIntoForm(std::span<const RegStatement> statements, TargetKind kind, FileRule rule,
                             FormPort& form) {
    Statements sorted = Sort(statements);
    MemoryStore store;
    FillStore(sorted, store);
    // The list is read only while its switch is on: the file's entries replace it then. While it stays
    // off they do nothing on the target and are passed over; a switch the file turns off takes its list
    // with it, as loading the target afterwards would show.
    const Setting& list = kCatalogue[kListSetting];
    const SettingStatement::Said switchSaid = sorted.settings[kListSetting].said;
    const bool heldOn =
        rule == FileRule::StatedOnly && form.Mark(list.list, list.index) == CheckMark::Checked;
    const bool listOn = switchSaid == SettingStatement::Said::Set ||
                        (switchSaid == SettingStatement::Said::Nothing && heldOn);
    const bool listTaken = listOn && sorted.programs.Stated();
    const std::vector<std::string> programs =
        listTaken ? ProgramsOf(sorted.programs) : std::vector<std::string>{};
    // What the file's values give a window as it starts; only the settings the file states are taken.
    StateForm fromFile;
    std::string driveLetters;
    LoadSettings(fromFile, store, {}, driveLetters);

    // Nothing of the file is refused past this point.
    if (rule == FileRule::WholeState) StartWholeState(kind, form);
    FileIntoForm done{sorted.passedOver, {}, std::move(sorted.misplaced)};
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        const Setting& s = kCatalogue[i];
        const SettingStatement::Said said = sorted.settings[i].said;
        if (said == SettingStatement::Said::Nothing) continue;
        done.stated[i] = true;
        const bool disabled = kind == TargetKind::Registry || CanBeDisabled(s);
        const CheckMark mark = said == SettingStatement::Said::Set ? fromFile.Mark(s.list, s.index)
                               : disabled                          ? CheckMark::Cleared
                                                                   : CheckMark::Mixed;
        form.SetMark(s.list, s.index, mark);
        if (HasTextBox(s)) form.SetBoxText(s.box, fromFile.BoxText(s.box));
    }
    if (listTaken) {
        done.stated[kListSetting] = true;
        form.ClearPrograms();
        for (const std::string& program : programs) form.AppendProgram(program);
    } else if (switchSaid == SettingStatement::Said::Deleted) {
        form.ClearPrograms();
    } else if (!listOn) {
        done.passedOver += sorted.programStatements;
    }
    return done;
}

FileIntoForm PutPolicyIntoForm(PolicyFile user, PolicyFile machine, TargetKind kind, FileRule rule,
                               FormPort& form) {
    // The statements only count what is passed over and misplaced; the states are the policy store's.
    std::vector<RegStatement> statements = PolicyStatements(user, PredefinedRoot::CurrentUser);
    std::vector<RegStatement> machineStatements = PolicyStatements(machine, PredefinedRoot::LocalMachine);
    statements.insert(statements.end(), std::make_move_iterator(machineStatements.begin()),
                      std::make_move_iterator(machineStatements.end()));
    Statements counted = Sort(statements, Instructions::Counted);
    PolicyStore store(std::move(user), std::move(machine), SettingsPolicyValues());
    PolicyRead read;
    ReadPolicy(store, read);

    // The list goes with its switch, as in a .reg file: the file's entries replace it while the switch
    // is on, and are passed over while it stays off.
    const Setting& list = kCatalogue[kListSetting];
    const bool heldOn =
        rule == FileRule::StatedOnly && form.Mark(list.list, list.index) == CheckMark::Checked;
    const bool switchSaid = read.said[kListSetting];
    const bool listOn = switchSaid ? read.form.Mark(list.list, list.index) == CheckMark::Checked : heldOn;
    const bool listTaken = listOn && read.listSaid;

    // Nothing of the file is refused past this point.
    if (rule == FileRule::WholeState) StartWholeState(kind, form);
    FileIntoForm done{counted.passedOver, {}, std::move(counted.misplaced)};
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        if (!read.said[i]) continue;
        const Setting& s = kCatalogue[i];
        done.stated[i] = true;
        CheckMark mark = read.form.Mark(s.list, s.index);
        // A person's registry has no third state: what the client takes away is off there.
        if (kind == TargetKind::Registry && mark == CheckMark::Mixed) mark = CheckMark::Cleared;
        form.SetMark(s.list, s.index, mark);
        if (HasTextBox(s)) form.SetBoxText(s.box, read.form.BoxText(s.box));
    }
    if (listTaken) {
        done.stated[kListSetting] = true;
        form.ClearPrograms();
        for (const std::string& program : read.programs.Programs()) form.AppendProgram(program);
    } else if (switchSaid && !listOn) {
        form.ClearPrograms();
    } else if (!listOn) {
        done.passedOver += counted.programStatements;
    }
    return done;
}

}  // namespace regtweak
