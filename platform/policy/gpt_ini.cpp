#include "platform/policy/gpt_ini.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace regtweak {
namespace {

constexpr std::string_view kGeneral = "General";
constexpr std::string_view kVersionKey = "Version";
constexpr std::string_view kFunctionalityKey = "gPCFunctionalityVersion";
constexpr std::string_view kUserListKey = "gPCUserExtensionNames";
constexpr std::string_view kMachineListKey = "gPCMachineExtensionNames";
constexpr std::size_t kGuidLength = 38;  // {8-4-4-4-12}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

// GUIDs of one form compare as their text does, case aside.
bool GuidLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Upper(x) < Upper(y); });
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

struct Line {
    std::string content;
    std::string end;  // "\r\n", "\n", or "" for a last line without one
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        if (newline == std::string_view::npos) {
            lines.push_back({std::string(text.substr(start)), ""});
            break;
        }
        const bool crlf = newline > start && text[newline - 1] == '\r';
        const std::size_t contentEnd = crlf ? newline - 1 : newline;
        lines.push_back({std::string(text.substr(start, contentEnd - start)), crlf ? "\r\n" : "\n"});
        start = newline + 1;
    }
    return lines;
}

// A "key=value" line: where its value starts and ends, blanks around it left out.
struct KeyLine {
    std::size_t line;
    std::size_t valueBegin;
    std::size_t valueEnd;
};

std::optional<std::string_view> SectionName(std::size_t number, std::string_view content) {
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    const std::size_t close = trimmed.find(']');
    if (close == std::string_view::npos) throw GptIniError(number, "заголовок раздела без «]»");
    return Trim(trimmed.substr(1, close - 1));
}

std::optional<KeyLine> KeyLineOf(std::size_t index, std::string_view content, std::string_view key) {
    const std::string_view trimmed = Trim(content);
    if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos || !SameText(Trim(content.substr(0, equals)), key))
        return std::nullopt;
    std::size_t begin = equals + 1;
    std::size_t end = content.size();
    while (begin < end && IsBlank(content[begin])) ++begin;
    while (end > begin && IsBlank(content[end - 1])) --end;
    return KeyLine{index, begin, end};
}

std::uint32_t ParseVersion(std::size_t number, std::string_view value) {
    std::uint64_t version = 0;
    for (const char c : value) {
        if (c < '0' || c > '9' || version > 0xFFFFFFFFull / 10)
            throw GptIniError(number, "значение Version не является числом от 0 до 4294967295");
        version = version * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (version > 0xFFFFFFFFull)
        throw GptIniError(number, "значение Version не является числом от 0 до 4294967295");
    return static_cast<std::uint32_t>(version);
}

// One half's count rises by one; a count that would wrap to 0 becomes 1.
std::uint32_t Raised(std::uint32_t version, int shift) {
    std::uint32_t half = ((version >> shift) + 1) & 0xFFFF;
    if (half == 0) half = 1;
    return (version & ~(0xFFFFu << shift)) | half << shift;
}

bool IsGuid(std::string_view text) {
    if (text.size() != kGuidLength || text.front() != '{' || text.back() != '}') return false;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const bool hex = (c >= '0' && c <= '9') || (Upper(c) >= 'A' && Upper(c) <= 'F');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

}  // namespace

std::string ListWithRegistryTool(std::string_view list, std::string_view tool, std::size_t number) {
    std::size_t insertAt = list.size();
    std::string insert = "[" + std::string(kRegistryExtensionGuid) + std::string(tool) + "]";
    bool placed = false;
    std::size_t pos = 0;
    while (pos < list.size()) {
        if (list[pos] != '[') throw GptIniError(number, "список расширений не состоит из «[{GUID}{GUID}]»");
        const std::size_t close = list.find(']', pos);
        if (close == std::string_view::npos)
            throw GptIniError(number, "список расширений не состоит из «[{GUID}{GUID}]»");
        std::vector<std::size_t> guids;  // where each GUID of the bracket starts
        for (std::size_t at = pos + 1; at < close; at += kGuidLength) {
            if (!IsGuid(list.substr(at, std::min(kGuidLength, close - at))))
                throw GptIniError(number, "список расширений не состоит из «[{GUID}{GUID}]»");
            guids.push_back(at);
        }
        if (guids.empty()) throw GptIniError(number, "список расширений не состоит из «[{GUID}{GUID}]»");
        const std::string_view extension = list.substr(guids.front(), kGuidLength);
        if (!placed && SameText(extension, kRegistryExtensionGuid)) {
            placed = true;
            insert = std::string(tool);
            insertAt = close;
            for (std::size_t i = 1; i < guids.size(); ++i) {
                const std::string_view existing = list.substr(guids[i], kGuidLength);
                if (SameText(existing, tool)) return std::string(list);
                if (GuidLess(tool, existing)) {
                    insertAt = guids[i];
                    break;
                }
            }
        } else if (!placed && GuidLess(kRegistryExtensionGuid, extension)) {
            placed = true;
            insertAt = pos;
        }
        pos = close + 1;
    }
    std::string merged(list);
    merged.insert(insertAt, insert);
    return merged;
}

namespace {

class GptIni {
public:
    explicit GptIni(std::string_view text) : lines_(SplitLines(text)) {
        for (const Line& line : lines_) {
            if (!line.end.empty()) {
                eol_ = line.end;
                break;
            }
        }
    }

    std::string Update(PolicyHalves changed) {
        FindGeneral();
        std::vector<std::string> added;  // lines for [General], in the order Windows' editor writes them
        if (!Find(kFunctionalityKey)) added.push_back(std::string(kFunctionalityKey) + "=2");
        if (changed.machine) AddTool(kMachineListKey, kMachineToolGuid, added);
        std::uint32_t version = 0;
        const std::optional<KeyLine> versionLine = Find(kVersionKey);
        if (versionLine) version = ParseVersion(versionLine->line + 1, ValueOf(*versionLine));
        if (changed.user) version = Raised(version, 16);
        if (changed.machine) version = Raised(version, 0);
        if (versionLine) {
            SetValue(*versionLine, std::to_string(version));
        } else {
            added.push_back(std::string(kVersionKey) + "=" + std::to_string(version));
        }
        if (changed.user) AddTool(kUserListKey, kUserToolGuid, added);
        Insert(added);
        return Text();
    }

    std::uint32_t Version() {
        FindGeneral();
        const std::optional<KeyLine> versionLine = Find(kVersionKey);
        return versionLine ? ParseVersion(versionLine->line + 1, ValueOf(*versionLine)) : 0;
    }

    std::string SetVersion(std::uint32_t version) {
        FindGeneral();
        if (const std::optional<KeyLine> versionLine = Find(kVersionKey)) {
            ParseVersion(versionLine->line + 1, ValueOf(*versionLine));
            SetValue(*versionLine, std::to_string(version));
        } else {
            Insert({std::string(kVersionKey) + "=" + std::to_string(version)});
        }
        return Text();
    }

private:
    std::string Text() const {
        std::string text;
        for (const Line& line : lines_) text += line.content + line.end;
        return text;
    }

    void FindGeneral() {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::optional<std::string_view> name = SectionName(i + 1, lines_[i].content);
            if (!name) continue;
            if (generalBegin_) {
                generalEnd_ = i;
                return;
            }
            if (SameText(*name, kGeneral)) generalBegin_ = i + 1;
        }
        generalEnd_ = lines_.size();
    }

    std::optional<KeyLine> Find(std::string_view key) const {
        if (!generalBegin_) return std::nullopt;
        for (std::size_t i = *generalBegin_; i < generalEnd_; ++i)
            if (const auto found = KeyLineOf(i, lines_[i].content, key)) return found;
        return std::nullopt;
    }

    std::string_view ValueOf(const KeyLine& key) const {
        return std::string_view(lines_[key.line].content)
            .substr(key.valueBegin, key.valueEnd - key.valueBegin);
    }

    void SetValue(const KeyLine& key, const std::string& value) {
        lines_[key.line].content.replace(key.valueBegin, key.valueEnd - key.valueBegin, value);
    }

    void AddTool(std::string_view listKey, std::string_view tool, std::vector<std::string>& added) {
        if (const std::optional<KeyLine> list = Find(listKey)) {
            SetValue(*list, ListWithRegistryTool(ValueOf(*list), tool, list->line + 1));
        } else {
            added.push_back(std::string(listKey) + "=" + ListWithRegistryTool("", tool));
        }
    }

    // New keys go after the last line of [General] that is not blank, or into a new [General] at the
    // end of the file.
    void Insert(const std::vector<std::string>& added) {
        if (added.empty()) return;
        std::size_t at = lines_.size();
        std::vector<Line> inserted;
        if (generalBegin_) {
            at = *generalBegin_;
            for (std::size_t i = *generalBegin_; i < generalEnd_; ++i)
                if (!Trim(lines_[i].content).empty()) at = i + 1;
        } else {
            inserted.push_back({"[" + std::string(kGeneral) + "]", eol_});
        }
        if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = eol_;
        for (const std::string& line : added) inserted.push_back({line, eol_});
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
    }

    std::vector<Line> lines_;
    std::string eol_ = "\r\n";
    std::optional<std::size_t> generalBegin_;  // the first line after the header of the first [General]
    std::size_t generalEnd_ = 0;
};

void CheckIsText(std::string_view text) {
    constexpr std::array<std::string_view, 3> kByteOrderMarks{"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (const std::string_view mark : kByteOrderMarks)
        if (text.substr(0, mark.size()) == mark)
            throw GptIniError(1, "файл начинается с метки порядка байтов");
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos)
        throw GptIniError(static_cast<std::size_t>(std::count(
                              text.begin(), text.begin() + static_cast<std::ptrdiff_t>(zero), '\n')) +
                              1,
                          "в файле есть нулевые байты");
}

}  // namespace

GptIniError::GptIniError(std::size_t line, std::string reason)
    : std::runtime_error("gpt.ini, строка " + std::to_string(line) + ": " + reason),
      line(line),
      reason(std::move(reason)) {}

std::string UpdateGptIni(std::string_view text, PolicyHalves changed) {
    if (!changed.user && !changed.machine) return std::string(text);
    CheckIsText(text);
    return GptIni(text).Update(changed);
}

std::uint32_t GptIniVersion(std::string_view text) {
    CheckIsText(text);
    return GptIni(text).Version();
}

std::string WithGptIniVersion(std::string_view text, std::uint32_t version) {
    CheckIsText(text);
    return GptIni(text).SetVersion(version);
}

}  // namespace regtweak
