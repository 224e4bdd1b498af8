#pragma once
// A saved file put into the window as a whole state. A setting the file sets is on with its value, one it
// deletes is off ("Отключено" on a policy), one it does not mention is off on a registry target and
// "Не задано" on a policy: loading a file the program saved gives back the window that saved it. Only the
// thirty settings' values are read; every other program's statement is passed over and counted.

#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>

#include "platform/regfile/reg_file.h"
#include "settings/catalogue.h"
#include "settings/form_port.h"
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

struct FileIntoForm {
    std::size_t passedOver = 0;  // statements about other programs' values and keys
};

// form starts as the window starts (every mark cleared, boxes and list empty) and is left as the file says.
// Throws FileStatementError before it touches form.
FileIntoForm PutFileIntoForm(std::span<const RegStatement> statements, TargetKind kind, FormPort& form);

// "строка 12" or "байт 345", as the refusals name a place.
std::string PlaceText(const FilePlace& place);

// The refusal as the window and the command line show it, naming the file, the setting and the place.
std::string FileStatementMessage(std::string_view path, const FileStatementError& error);

}  // namespace regtweak
