#pragma once
// A policy's gpt.ini after its Registry.pol files were written. The Group Policy client passes a policy
// over unless its version rose since the last time ([MS-GPOL] 3.3.5.4: the user half's count in the
// upper 16 bits of "Version", the computer half's in the lower 16) and hands it to the registry
// extension only when that extension is listed for the half ([MS-GPOL] 1.8, 3.2.5.1.10; the GUIDs of
// [MS-GPREG] 1.9). A half whose file did not change is left alone; everything else in the file stays
// as it was, line ends included.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace regtweak {

inline constexpr std::string_view kRegistryExtensionGuid = "{35378EAC-683F-11D2-A89A-00C04FBBCFA2}";
inline constexpr std::string_view kUserToolGuid = "{D02B1F73-3407-48AE-BA88-E8213C6761F1}";
inline constexpr std::string_view kMachineToolGuid = "{D02B1F72-3407-48AE-BA88-E8213C6761F1}";

// Which of a policy's two Registry.pol files were written.
struct PolicyHalves {
    bool user = false;     // User\Registry.pol
    bool machine = false;  // Machine\Registry.pol
};

// A gpt.ini the program cannot read well enough to change it safely.
class GptIniError : public std::runtime_error {
public:
    GptIniError(std::size_t line, std::string reason);
    std::size_t line;    // 1-based
    std::string reason;  // Russian, for the message that refuses the file
};

// text is the file as read ("" for a missing one, which becomes ASCII with CRLF line ends and no
// byte-order mark). For each changed half: "[General]" gets "gPCFunctionalityVersion=2" when it has
// none, the half's extension list gets the registry extension with the half's tool (in the extension's
// bracket when there is one, else in a bracket of its own; brackets by ascending GUID, tools ascending
// inside; nothing else in the list touched), and "Version=" rises by 65536 (user) or 1 (computer), a
// half that would wrap to 0 becoming 1 ([MS-GPOL] 3.3.4.5). Section and key names match without regard
// to case or the blanks around them. Throws GptIniError for a file that is not text (a zero byte, a
// byte-order mark), a section header without its "]", a Version that is not a 32-bit number, or an
// extension list to change that is not a run of "[{GUID}{GUID}...]".
std::string UpdateGptIni(std::string_view text, PolicyHalves changed);

// An extension list ("[{CSE}{tool}...][...]", as gpt.ini and a domain policy's directory object hold
// it) with the registry extension and the given tool in it, by UpdateGptIni's bracket rules; the list as
// it was when they are there already. Throws GptIniError(number, ...), number being the list's line in its
// file, for a list that is not a run of "[{GUID}{GUID}...]".
std::string ListWithRegistryTool(std::string_view list, std::string_view tool, std::size_t number = 0);

// The number in "[General]"'s "Version=", 0 when there is none. Throws GptIniError as UpdateGptIni does.
std::uint32_t GptIniVersion(std::string_view text);

// The file with "[General]"'s "Version=" set to version and nothing else changed; a file without one
// gets it after the last line of "[General]" (a new "[General]" when there is none). Throws GptIniError
// as UpdateGptIni does.
std::string WithGptIniVersion(std::string_view text, std::uint32_t version);

}  // namespace regtweak
