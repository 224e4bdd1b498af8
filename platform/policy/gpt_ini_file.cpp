#include "platform/policy/gpt_ini_file.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text/utf.h"

namespace regtweak {
namespace {

constexpr std::uint8_t kUtf16Mark[] = {0xFF, 0xFE};

bool IsUtf16(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 2 && bytes[0] == kUtf16Mark[0] && bytes[1] == kUtf16Mark[1];
}

std::string Utf16FileText(std::span<const std::uint8_t> units) {
    std::u16string text(units.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
    return Utf16ToUtf8(text);
}

std::vector<std::uint8_t> Utf16FileBytes(std::string_view text) {
    const std::u16string units = Utf8ToUtf16(text);
    std::vector<std::uint8_t> bytes(std::begin(kUtf16Mark), std::end(kUtf16Mark));
    bytes.reserve(2 + 2 * units.size());
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The file's text, UTF-16LE files converted, for a reading or an edit of it.
std::string FileText(std::span<const std::uint8_t> bytes) {
    if (!IsUtf16(bytes)) return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::span<const std::uint8_t> units = bytes.subspan(2);
    std::string text = Utf16FileText(units);
    if (units.size() % 2 != 0) {
        throw GptIniError(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1,
                          "в файле UTF-16 нечётное число байтов");
    }
    return text;
}

// The edited text in the encoding the file came in.
std::vector<std::uint8_t> FileBytes(std::span<const std::uint8_t> bytes, std::string_view edited) {
    if (IsUtf16(bytes)) return Utf16FileBytes(edited);
    return {edited.begin(), edited.end()};
}

}  // namespace

std::vector<std::uint8_t> UpdateGptIniFile(std::span<const std::uint8_t> bytes, PolicyHalves changed) {
    if (!changed.user && !changed.machine) return {bytes.begin(), bytes.end()};
    return FileBytes(bytes, UpdateGptIni(FileText(bytes), changed));
}

std::uint32_t GptIniFileVersion(std::span<const std::uint8_t> bytes) {
    return GptIniVersion(FileText(bytes));
}

std::vector<std::uint8_t> WithGptIniFileVersion(std::span<const std::uint8_t> bytes, std::uint32_t version) {
    return FileBytes(bytes, WithGptIniVersion(FileText(bytes), version));
}

}  // namespace regtweak
