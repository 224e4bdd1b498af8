#pragma once
// A saved file put into the window. The file changes what it states and nothing else: a setting a .reg
// file sets is on with its value; one it deletes (a value's "=-", a "[-key]" over its key, a flag at
// dword:0) is off, which a policy shows as "Отключено" where it can say so and as "Не задано" elsewhere;
// a policy file's settings are read as the policy store reads them (PutPolicyIntoForm); one it does not state
// keeps its mark and its value, unless the file is put in as a whole state (a roll-back). Only the thirty
// settings' values are read; every other program's statement is passed over and counted.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/policy/policy_file.h"
#include "platform/regfile/reg_file.h"
#include "settings/catalogue.h"
#include "settings/form_port.h"
#include "settings/stated_settings.h"
#include "settings/target.h"

namespace regtweak {

// A statement about one of the settings in a form OK never writes: the whole file is refused.
class FileStatementError : public std::runtime_error {
public:
    FileStatementError(const Setting& setting, FilePlace place, std::string reason);
    const Setting* setting;
    FilePlace place;
    std::string reason;  // Russian
};

// One of the settings' values stated below the root it is not read from: a person's restriction under
// HKEY_LOCAL_MACHINE (the machine-wide form of the same policy key), or the machine's service timeout
// under HKEY_CURRENT_USER. The program never writes it there, so it is passed over, and said.
struct MisplacedStatement {
    const Setting* setting = nullptr;
    FilePlace place;

    bool operator==(const MisplacedStatement&) const = default;
};

struct FileIntoForm {
    std::size_t passedOver = 0;  // statements about other programs' values and keys
    StatedSettings stated{};     // the settings the file states, each now as the file says
    std::vector<MisplacedStatement> misplaced;

    // A file that states none of the thirty settings changes nothing: the callers refuse it.
    bool StatesNone() const;
};

// What a file's silence means.
enum class FileRule {
    // A change (/apply, "Загрузить из файла..."): form holds what the target holds now, and a setting the
    // file does not state keeps what form shows.
    StatedOnly,
    // A roll-back (/restore): the file is the whole state; a setting it does not state becomes off on a
    // registry and "Не задано" on a policy, with its box and the list empty.
    WholeState,
};

// form is left as the file says under rule. The program list goes with its switch: entries the file
// lists replace the list while the switch is on, and are passed over while it is off (the list is read
// only while it is on). Throws FileStatementError before it touches form.
FileIntoForm PutFileIntoForm(std::span<const RegStatement> statements, TargetKind kind, FileRule rule,
                             FormPort& form);

// A Group Policy object's two Registry.pol files (a missing one as PolicyFile::Read({})) put into form under
// rule, each setting they state in the state the policy's own window shows it (read_settings.h): what the
// Group Policy client does with the entries, whatever their form. "**del." of the menu delay or "MinAnimate"
// at "1" is "Отключено" on a policy, as a "**DeleteKeys" of a key above a setting or another program's
// "**DeleteValues" is; on a registry each is off. The program list goes with its switch as in
// PutFileIntoForm. Refuses a value the window cannot show as the client sets it (FileStatementError, with
// the byte offset of the entry) before it touches form.
FileIntoForm PutPolicyIntoForm(PolicyFile user, PolicyFile machine, TargetKind kind, FileRule rule,
                               FormPort& form);

// "строка 12" or "байт 345", as the refusals name a place.
std::string PlaceText(const FilePlace& place);

// The refusal as the window and the command line show it, naming the file, the setting and the place.
std::string FileStatementMessage(std::string_view path, const FileStatementError& error);

// "\"NoRun\" задаётся для пользователя, строка 4 пропущена"
std::string MisplacedText(const MisplacedStatement& misplaced);

// What was passed over, one sentence a line after a line break each, for the window's and the command
// line's report of a file put in: the count of other programs' values and the misplaced settings, the
// first ten by name and the count of the rest.
std::string PassedOverText(const FileIntoForm& done);

// The refusal of a file that states none of the settings; files names the file or files read.
std::string StatesNoneMessage(std::string_view files, const FileIntoForm& done);

}  // namespace regtweak
